#!/usr/bin/env bash
# Starts the desktop program on a display of its own (Xvfb) and saves four pictures: the window with
# all its choices unfolded (a population beyond the simple generator's reach brings them out with
# their warning), the window during a run long enough to be watched (the melody grows on the staff),
# the window after it, and the fitness plot window after it.
#
# Usage: scripts/screenshot.sh [output.png]     (default: screenshot.png)
# Writes output.png (after the run), output-choices.png, output-during.png, output-plot.png and
# output-history.png (the list of melodies after two runs).
# The program is build/bin/tavrel (built when missing) unless TAVREL_BIN names another;
# TAVREL_GENERATIONS sets the run's length (default 300000, about three seconds).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
output="$(realpath -m "${1:-screenshot.png}")"
during="${output%.png}-during.png"
choices="${output%.png}-choices.png"
plot="${output%.png}-plot.png"
history="${output%.png}-history.png"
generations="${TAVREL_GENERATIONS:-300000}"
program="${TAVREL_BIN:-$root/build/bin/tavrel}"
if [ ! -x "$program" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target tavrel
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screenshot: $1" >&2
  exit 1
}

# Xvfb chooses a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

# From the source tree, where the program finds "data/"; the trace line by line, to see the end.
(cd "$root" && exec stdbuf -oL "$program" >"$work/trace.txt" 2>"$work/errors.txt") &
program_pid=$!
pids+=($program_pid)
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrel$' | head -n 1)" \
  || fail "no window named Tavrel appeared within 30 s"
xdotool windowmove "$window" 0 0
sleep 0.5

# Without a window manager the keyboard follows the pointer; the focus starts in the first field.
# A field reached by Tab has its text selected, so typing replaces it.
xdotool mousemove --window "$window" 20 20
xdotool key ctrl+a type 40000
sleep 0.5
import -window "$window" "$choices"
xdotool key ctrl+a type 30
xdotool key Tab type "$generations"
xdotool key ctrl+r
# The status bar counts the generations once the first progress report has come.
sleep 1.5
grep -q "^Best of run" "$work/trace.txt" && fail "the run ended before the picture during it"
import -window "$window" "$during"

for _ in $(seq 600); do grep -q "^Best of run" "$work/trace.txt" && break; sleep 0.2; done
grep -q "^Best of run" "$work/trace.txt" || fail "the run did not end within 120 s"
# The statistics follow the best individual, then the staff repaints.
sleep 1
import -window "$window" "$output"

xdotool key ctrl+g
plot_window="$(timeout 10 xdotool search --sync --onlyvisible --name '^Tavrel - fitness$' | head -n 1)" \
  || fail "the plot window did not open"
xdotool windowmove "$plot_window" 0 300
sleep 0.5
import -window "$plot_window" "$plot"

# A second, short run, and the list of both melodies. The fields gave up the focus while they were
# disabled, so the generations field is clicked (its place in the window as the program lays it out);
# the plot window took the keyboard when it opened.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" "$(( $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') - 90 ))" 78 click 1
xdotool key ctrl+a type 30
xdotool key ctrl+r
sleep 2
xdotool key ctrl+h
history_window="$(timeout 10 xdotool search --sync --onlyvisible --name '^Tavrel - povijest$' | head -n 1)" \
  || fail "the history window did not open"
xdotool windowmove "$history_window" 0 300
sleep 0.5
import -window "$history_window" "$history"
echo "$choices"
echo "$during"
echo "$output"
echo "$plot"
echo "$history"

#!/usr/bin/env bash
# Islands and evaluation threads on the runner's regression problem (2,000 sample points, population
# 500, 50 generations), timed by the wall clock:
#   - evaluations per second over all islands, 2 processes against 1 (each island holds its own
#     population, so 2 processes do twice the work); steady-state tournament, so that every island
#     makes exactly 500 + 50 x 500 evaluations;
#   - the roulette wheel on 1 and on 2 evaluation threads;
#   - what one migration costs: 2 demes in one process, and 2 islands, migrating every generation
#     against never.
# Usage: bench/islands.sh [PATH/TO/vendil]   (a Release build gives the fairest figures)
set -euo pipefail

vendil=$(realpath "${1:-build/bin/vendil}")
mpirun=${MPIRUN:-mpirun}
export OMPI_MCA_btl=self,vader OMPI_MCA_btl_tcp_if_include=lo OMPI_MCA_oob_tcp_if_include=lo
[ "$(id -u)" -eq 0 ] && export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generations=50
size=500
evaluations=$((size + generations * size))

configuration() {  # ALGORITHM DEMES
  cat <<END
<Vendil>
  <Algorithm><$1/></Algorithm>
  <Genotype><Tree>
    <Entry key="maxdepth">6</Entry><Entry key="mindepth">2</Entry>
    <Entry key="functionset">+ - * / sin cos</Entry><Entry key="terminalset">X</Entry>
  </Tree></Genotype>
  <Registry>
    <Entry key="problem">regression</Entry>
    <Entry key="regression.points">2000</Entry>
    <Entry key="population.size">$size</Entry>
    <Entry key="population.demes">$2</Entry>
    <Entry key="migration.size">5</Entry>
    <Entry key="term.maxgen">$generations</Entry>
    <Entry key="randomizer.seed">3</Entry>
  </Registry>
</Vendil>
END
}
configuration SteadyStateTournament 1 >"$work/tournament.xml"
configuration SteadyStateTournament 2 >"$work/demes.xml"
configuration RouletteWheel 1 >"$work/wheel.xml"

calc() { awk "BEGIN { print $1 }"; }

seconds() {  # COMMAND...: the wall time of one quiet run
  local start end
  start=$(date +%s.%N)
  "$@" --quiet >/dev/null
  end=$(date +%s.%N)
  calc "$end - $start"
}

printf 'cores: %s, load average: %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

one=$(seconds "$mpirun" -n 1 "$vendil" "$work/tournament.xml")
two=$(seconds "$mpirun" -n 2 "$vendil" "$work/tournament.xml")
printf 'islands, 1 process:  %6.2f s, %8.0f evaluations/s\n' "$one" "$(calc "$evaluations / $one")"
printf 'islands, 2 processes: %6.2f s, %8.0f evaluations/s over both\n' "$two" "$(calc "2 * $evaluations / $two")"
printf 'throughput, 2 processes against 1: %.2f x (target 1.7)\n' "$(calc "2 * $one / $two")"

single=$(seconds "$vendil" "$work/wheel.xml" --set evaluation.threads=1)
double=$(seconds "$vendil" "$work/wheel.xml" --set evaluation.threads=2)
printf 'roulette wheel, 1 thread: %6.2f s, 2 threads: %6.2f s, speed-up %.2f x (target 1.7)\n' \
  "$single" "$double" "$(calc "$single / $double")"

never=$(seconds "$vendil" "$work/demes.xml" --set migration.interval=0)
always=$(seconds "$vendil" "$work/demes.xml" --set migration.interval=1)
printf 'migration between 2 demes in one process: %.2f ms each\n' "$(calc "($always - $never) * 1000 / $generations")"
never=$(seconds "$mpirun" -n 2 "$vendil" "$work/tournament.xml" --set migration.interval=0)
always=$(seconds "$mpirun" -n 2 "$vendil" "$work/tournament.xml" --set migration.interval=1)
printf 'migration between 2 islands: %.2f ms each (with the wait for the slower island)\n' \
  "$(calc "($always - $never) * 1000 / $generations")"

#!/usr/bin/env bash
# Islands and evaluation threads on the runner's regression problem (2,000 sample points, population
# 500, 50 generations), timed by the wall clock:
#   - evaluations per second over all islands, 2 processes against 1. Each island holds its own
#     population and seed, and a tree's cost grows with its size, so the two islands of a job do
#     unequal work (over seeds 1 to 8 one island alone takes from 4 to 18 s here): one process
#     therefore runs the very islands of the 2-process job, one after the other (island 0 under
#     mpirun -n 1, island 1 as a plain run with island 1's seed), and the job at once is set against
#     that. The job cannot end before its slower island, which bounds the figure; the seed is one whose
#     islands grow alike, and the bound is printed beside it. Steady-state tournament, so that every
#     island makes exactly 500 + 50 x 500 evaluations;
#   - the roulette wheel on 1 and on 2 evaluation threads, and two 1-thread runs at once: no parallel
#     run can beat what the machine gives two runs that share nothing;
#   - what one migration costs: 2 demes in one process, and 2 islands, migrating every generation
#     against never.
# Every figure takes the fastest of ROUNDS (default 3) alternating rounds, as others' work on the
# machine only ever slows a run down.
# Usage: [ROUNDS=N] bench/islands.sh [PATH/TO/vendil]   (a Release build gives the fairest figures)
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

twice() {  # COMMAND...: two runs at once, which share nothing but the machine
  "$@" &
  "$@"
  wait
}

seconds() {  # COMMAND...: the wall time of one quiet run
  local start end
  start=$(date +%s.%N)
  "$@" --quiet >/dev/null
  end=$(date +%s.%N)
  calc "$end - $start"
}

printf 'cores: %s, load average: %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

rounds=${ROUNDS:-3}
seed=6
# Island r's seed, as the program derives it: the run's seed plus r x 2654435769, modulo 2^32.
islandSeed=$(((seed + 2654435769) % 4294967296))

fastest() {  # COMMAND...: the least wall time of the runs timed so far under the name $1
  local name=$1
  shift
  local time
  time=$(seconds "$@")
  best[$name]=$(calc "(${best[$name]:-1e9} < $time ? ${best[$name]:-1e9} : $time)")
}

declare -A best
for ((round = 0; round < rounds; ++round)); do
  fastest island0 "$mpirun" -n 1 "$vendil" "$work/tournament.xml" --seed "$seed"
  fastest island1 "$vendil" "$work/tournament.xml" --seed "$islandSeed"
  fastest job "$mpirun" -n 2 "$vendil" "$work/tournament.xml" --seed "$seed"
  fastest thread1 "$vendil" "$work/wheel.xml" --set evaluation.threads=1
  fastest thread2 "$vendil" "$work/wheel.xml" --set evaluation.threads=2
  fastest pair twice "$vendil" "$work/wheel.xml"
  fastest demesNever "$vendil" "$work/demes.xml" --set migration.interval=0
  fastest demesAlways "$vendil" "$work/demes.xml" --set migration.interval=1
  fastest islandsNever "$mpirun" -n 2 "$vendil" "$work/tournament.xml" --seed "$seed" --set migration.interval=0
  fastest islandsAlways "$mpirun" -n 2 "$vendil" "$work/tournament.xml" --seed "$seed" --set migration.interval=1
done

one=$(calc "${best[island0]} + ${best[island1]}")
two=${best[job]}
printf 'islands alone: island 0 %6.2f s, island 1 %6.2f s (seed %s)\n' "${best[island0]}" "${best[island1]}" "$seed"
printf 'islands, 1 process:  %6.2f s, %8.0f evaluations/s\n' "$one" "$(calc "2 * $evaluations / $one")"
printf 'islands, 2 processes: %6.2f s, %8.0f evaluations/s over both\n' "$two" "$(calc "2 * $evaluations / $two")"
printf 'throughput, 2 processes against 1: %.2f x (target 1.7; the slower island allows %.2f x)\n' \
  "$(calc "$one / $two")" "$(calc "$one / (${best[island0]} > ${best[island1]} ? ${best[island0]} : ${best[island1]})")"

printf 'roulette wheel, 1 thread: %6.2f s, 2 threads: %6.2f s, speed-up %.2f x (target 1.7)\n' \
  "${best[thread1]}" "${best[thread2]}" "$(calc "${best[thread1]} / ${best[thread2]}")"
# The most two cores give here: two independent runs at once against one alone.
printf 'two independent 1-thread runs at once: %6.2f s, the machine allows %.2f x\n' \
  "${best[pair]}" "$(calc "2 * ${best[thread1]} / ${best[pair]}")"

printf 'migration between 2 demes in one process: %.2f ms each\n' \
  "$(calc "(${best[demesAlways]} - ${best[demesNever]}) * 1000 / $generations")"
printf 'migration between 2 islands: %.2f ms each (with the wait for the slower island)\n' \
  "$(calc "(${best[islandsAlways]} - ${best[islandsNever]}) * 1000 / $generations")"
printf 'load average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

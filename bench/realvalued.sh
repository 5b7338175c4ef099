#!/usr/bin/env bash
# Real vectors against bits on the same budget: the generational GA minimises the Rastrigin function
# of 10 reals in [-5, 5] over 10 seeds, with a population of 100, an elite of 1 and 1009 generations
# (100 + 1009 x 99 = 99 991 evaluations per run):
#   - FloatingPoint: SBX (eta 15) at 0.9, Gaussian mutation of every child (sigma 0.05 of the range,
#     one gene in ten on average);
#   - Binary: the same GA on the bit-coded reals (3 decimal places, 14 bits each), one-point
#     crossover at 0.9 and one flipped bit per child.
# Prints each run's best, the median over the seeds, and the load average beside them: the machine
# may be shared, so time is not measured here, only the quality a budget reaches.
# Usage: bench/realvalued.sh [PATH/TO/vendil] [SEEDS]
set -euo pipefail

vendil=$(realpath "${1:-build/bin/vendil}")
seeds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configuration() {  # GENOTYPE-ELEMENT CROSSOVER MUTATION
  cat <<END
<Vendil>
  <Algorithm><GenerationalGA><Entry key="tsize">3</Entry><Entry key="elitism">1</Entry></GenerationalGA></Algorithm>
  <Genotype>$1</Genotype>
  <Registry>
    <Entry key="problem">rastrigin</Entry>
    <Entry key="crossover.operators">$2</Entry>
    <Entry key="mutation.operators">$3</Entry>
    <Entry key="mutation.indprob">1</Entry>
    <Entry key="population.size">100</Entry>
    <Entry key="term.maxgen">1009</Entry>
    <Entry key="randomizer.kind">mt64</Entry>
  </Registry>
</Vendil>
END
}

configuration '<FloatingPoint><Entry key="dimension">10</Entry><Entry key="lbound">-5</Entry><Entry key="ubound">5</Entry><Entry key="sigma">0.05</Entry></FloatingPoint>' \
  'sbx:0.9' 'gaussian' > "$work/floatingpoint.xml"
configuration '<Binary><Entry key="dimension">10</Entry><Entry key="lbound">-5</Entry><Entry key="ubound">5</Entry><Entry key="precision">3</Entry></Binary>' \
  'onepoint:0.9' 'simple' > "$work/binary.xml"

# The best fitness of a run: the value of the fitness element in its best-of-run report.
best() {  # CONFIGURATION SEED
  "$vendil" "$1" --seed "$2" --quiet | sed -n 's/.*<FitnessMin value="\([^"]*\)".*/\1/p' | head -n 1
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "10-dimensional Rastrigin, generational GA, 99991 evaluations per run, $seeds seeds"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in floatingpoint binary; do
  values=()
  for seed in $(seq 1 "$seeds"); do
    values+=("$(best "$work/$kind.xml" "$seed")")
  done
  printf '%-14s median best %-12s runs: %s\n' "$kind" "$(printf '%s\n' "${values[@]}" | median)" "${values[*]}"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

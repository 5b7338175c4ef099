#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite (GUI tests in Xvfb), the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Xvfb would start itself afresh each time its last client leaves, and drop a test that connects
# meanwhile; the GUI tests come and go in parallel processes on one display.
display_options="-screen 0 1280x1024x24 -noreset"
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDIL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
cmake --build build --target docs  # the API reference; an undocumented public member fails it
xvfb-run -a -s "$display_options" ctest --test-dir build --output-on-failure -j "$jobs"

# No test may lean on another having run before it; the seed is printed so that a failing order can be replayed.
shuffle_seed=${SHUFFLE_SEED:-$((RANDOM % 1000 + 1))}
echo "== the suite once more in a shuffled order (SHUFFLE_SEED=$shuffle_seed)"
for suite in build/bin/test_*; do
  (cd build/tests && VENDIL_SOURCE_DIR="$(cd ../.. && pwd)" xvfb-run -a -s "$display_options" \
    "../bin/${suite##*/}" --gtest_shuffle --gtest_random_seed="$shuffle_seed" --gtest_brief=1)
done

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
# The Python module stays out (as it does in any sanitized build): python3 itself is not built with
# the sanitizers the module would need.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDIL_SANITIZE=ON -DVENDIL_WERROR=ON \
  -DVENDIL_GUI=OFF -DVENDIL_BENCH=OFF -DVENDIL_PYTHON=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz (${fuzz_seconds} s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDIL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
for fuzzer in build-fuzz/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "-- $name"
  (cd build-fuzz && "bin/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "corpus/$name" 2>"fuzz-$name.log") \
    || { tail -n 60 "build-fuzz/fuzz-$name.log"; echo "fuzzer $name failed"; exit 1; }
  grep -E '^(stat::number_of_executed_units|Done)' "build-fuzz/fuzz-$name.log" || true
done
echo "All tests passed."

// The melody run with nothing but flat arrays (tests/support/FlatMelodyRun.h): the same generator,
// the same draws in the same order, the same tournament, crossover, mutation, scoring and hall of
// fame as the run command, so its result equals `tavrel-compose --quiet` for the same settings. It is
// the yardstick for the engine's speed: what the run costs when no framework stands between the draws.
//
//   limit_exact POPULATION GENERATIONS MUTATION SEED [simple|mt64]
// prints the best melody's note names and "Najbolji fitness: N", as `tavrel-compose --quiet`
// does, and the loop's own seconds on standard error. The last argument chooses the generator as
// `--generator` does: the simple one (the default) or the 64-bit one.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "support/FlatMelodyRun.h"

namespace {

const char* const kNames[23] = {"a1", "a#1", "h1", "c1", "c#1", "d1", "d#1", "e1",
                                "f1", "f#1", "g1", "g#1", "a2", "a#2", "h2", "c2",
                                "c#2", "d2", "d#2", "e2", "f2", "f#2", "g2"};

}  // namespace

int main(int argc, char** argv) {
  const bool wide = argc == 6 && std::strcmp(argv[5], "mt64") == 0;
  if (argc != 5 && !(argc == 6 && (wide || std::strcmp(argv[5], "simple") == 0))) {
    std::fprintf(stderr, "usage: %s POPULATION GENERATIONS MUTATION SEED [simple|mt64]\n", argv[0]);
    return 2;
  }
  const long n = std::atol(argv[1]);
  const long generations = std::atol(argv[2]);
  const double mutation = std::atof(argv[3]);
  const std::uint32_t seed = static_cast<std::uint32_t>(std::strtoll(argv[4], nullptr, 10));
  if (n < 1 || generations < 0) {
    std::fprintf(stderr, "need POPULATION >= 1 and GENERATIONS >= 0\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const testsupport::FlatMelody best =
      wide ? testsupport::flatMelodyRun(n, generations, mutation, testsupport::flat::Generator64{std::mt19937_64(seed)})
           : testsupport::flatMelodyRun(n, generations, mutation, seed);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::int8_t note : best.notes) std::printf("%s ", kNames[testsupport::flat::pitches[note]]);
  std::printf("\nNajbolji fitness: %d\n", static_cast<int>(best.fitness));
  std::fprintf(stderr, "loop seconds: %.6f\n", seconds);
  return 0;
}

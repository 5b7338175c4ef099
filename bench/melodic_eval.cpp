// What scoring one melody costs: the melodic evaluator on melodies without and with lengths, against
// the interval score, each over the same melodies drawn once; more of them than the melodic evaluator
// remembers, so that each is scored anew, and, apart, few enough that each is remembered. Run by hand
// from a Release build: bench_melodic_eval
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "melody/Composer.h"
#include "melody/MelodicEval.h"
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"
#include "melody/RhythmicMelody.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace {

// Far more than the melodic evaluator remembers, and few enough to be remembered.
constexpr std::size_t manyMelodies = 20000;
constexpr std::size_t fewMelodies = 1000;

vendil::IndividualP individualOf(const std::shared_ptr<tavrel::NoteVector>& genotype) {
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  individual->fitness = std::make_shared<vendil::FitnessMax>();
  return individual;
}

// Melodies of random notes (the start of a run, where every pair of features has work to do), with
// random bar rhythms when asked.
std::vector<vendil::IndividualP> drawnMelodies(bool rhythm, std::size_t melodies) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> note(0, 13);
  std::uniform_int_distribution<int> pattern(0, static_cast<int>(tavrel::rhythmPatterns.size()) - 1);
  std::vector<vendil::IndividualP> drawn;
  for (std::size_t i = 0; i < melodies; ++i) {
    if (rhythm) {
      auto melody = std::make_shared<tavrel::RhythmicMelody>();
      for (std::int8_t& place : melody->places) place = static_cast<std::int8_t>(note(random));
      for (std::int8_t& bar : melody->patterns) bar = static_cast<std::int8_t>(pattern(random));
      melody->sound();
      drawn.push_back(individualOf(melody));
    } else {
      auto melody = std::make_shared<tavrel::NoteVector>(tavrel::melodyLength);
      for (std::uint32_t k = 0; k < melody->size; ++k) melody->notes.push_back(static_cast<std::int8_t>(note(random)));
      drawn.push_back(individualOf(melody));
    }
  }
  return drawn;
}

void scoreAll(benchmark::State& state, vendil::EvaluateOp& evaluator, bool rhythm,
              std::size_t melodies = manyMelodies) {
  const auto drawn = drawnMelodies(rhythm, melodies);
  for (auto _ : state) {
    for (const vendil::IndividualP& individual : drawn) {
      benchmark::DoNotOptimize(evaluator.evaluate(individual));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(drawn.size()));
}

void BM_Intervals(benchmark::State& state) {
  tavrel::NoteVectorEval evaluator;
  scoreAll(state, evaluator, false);
}

void BM_Melodic(benchmark::State& state) {
  tavrel::MelodicEval evaluator;
  scoreAll(state, evaluator, false);
}

void BM_MelodicWithLengths(benchmark::State& state) {
  tavrel::MelodicEval evaluator(tavrel::Key{}, true);
  scoreAll(state, evaluator, true);
}

void BM_MelodicWithLengthsRemembered(benchmark::State& state) {
  tavrel::MelodicEval evaluator(tavrel::Key{}, true);
  scoreAll(state, evaluator, true, fewMelodies);
}

}  // namespace

BENCHMARK(BM_Intervals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Melodic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MelodicWithLengths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MelodicWithLengthsRemembered)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

#include "melody/NoteVectorEval.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "melody/NoteVector.h"
#include "melody/RhythmicMelody.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace tavrel {

const std::array<std::int32_t, 12> intervalScores = {10, 5, 15, 50, 40, 30, -10, 35, 40, 45, 20, 1};

namespace {

// A note and the one after it as one number, so that a pair is found by a single load. It is read in
// the machine's own byte order, and the table is laid out by this same function, so the order never
// matters.
std::uint16_t pairKey(const std::int8_t* earlier) {
  std::uint16_t key;
  std::memcpy(&key, earlier, sizeof key);
  return key;
}

// The sum of the scores of neighbouring notes of the melody in genotype 0, from the table of pair
// scores by pairKey. Summed as a whole number and converted once: every partial sum is exact either
// way.
double intervalTotal(const std::int32_t* pairScores, const vendil::Individual& individual) {
  const auto& notes = static_cast<const NoteVector&>(*individual[0]).notes;
  std::int32_t total = 0;
  // Unrolled by four: the loop's own counting then costs less than its additions.
#pragma GCC unroll 4
  for (std::size_t i = 1; i < notes.size(); ++i) {
    total += pairScores[pairKey(&notes[i - 1])];
  }
  return static_cast<double>(total);
}

}  // namespace

vendil::FitnessP maximisedFitness(const vendil::IndividualP& individual, double value) {
  vendil::FitnessP fitness = vendil::rewritable<vendil::FitnessMax>(individual->fitness)
                                 ? individual->fitness
                                 : std::make_shared<vendil::FitnessMax>();
  fitness->valid = true;
  fitness->value = value;
  return fitness;
}

NoteVectorEval::NoteVectorEval() : NoteVectorEval(scalePitches) {}

NoteVectorEval::NoteVectorEval(const std::array<std::int8_t, 14>& indexPitches) {
  for (std::size_t later = 0; later < indexPitches.size(); ++later) {
    for (std::size_t earlier = 0; earlier < indexPitches.size(); ++earlier) {
      const int distance = std::abs(indexPitches[later] - indexPitches[earlier]);
      std::int32_t score = intervalScores[static_cast<std::size_t>(distance % 12)];
      // Leaps wider than an octave count a fifth of their reduced interval; the octave itself keeps 10.
      if (distance > 12) {
        score /= 5;
      }
      const std::int8_t pair[2] = {static_cast<std::int8_t>(earlier), static_cast<std::int8_t>(later)};
      pairScores_[pairKey(pair)] = score;
    }
  }
}

vendil::FitnessP NoteVectorEval::evaluate(const vendil::IndividualP& individual) {
  return maximisedFitness(individual, intervalTotal(pairScores_.data(), *individual));
}

bool NoteVectorEval::evaluateInPlace(vendil::Individual& individual) {
  if (!vendil::rewritable<vendil::FitnessMax>(individual.fitness)) {
    return false;
  }
  vendil::Fitness& fitness = *individual.fitness;
  fitness.valid = true;
  fitness.value = intervalTotal(pairScores_.data(), individual);
  return true;
}

RhythmicIntervalEval::RhythmicIntervalEval(const std::array<std::int8_t, 14>& indexPitches)
    : NoteVectorEval(indexPitches) {}

vendil::FitnessP RhythmicIntervalEval::evaluate(const vendil::IndividualP& individual) {
  static_cast<RhythmicMelody&>(*(*individual)[0]).soundIfChanged();
  return NoteVectorEval::evaluate(individual);
}

bool RhythmicIntervalEval::evaluateInPlace(vendil::Individual& individual) {
  static_cast<RhythmicMelody&>(*individual[0]).soundIfChanged();
  return NoteVectorEval::evaluateInPlace(individual);
}

}  // namespace tavrel

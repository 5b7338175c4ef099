#include "melody/NoteVectorEval.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "melody/NoteVector.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace tavrel {

const std::array<std::int32_t, 12> intervalScores = {10, 5, 15, 50, 40, 30, -10, 35, 40, 45, 20, 1};

namespace {

bool isReusable(const vendil::FitnessP& fitness) {
  if (!fitness || fitness.use_count() != 1) {
    return false;
  }
  const vendil::Fitness& held = *fitness;
  return typeid(held) == typeid(vendil::FitnessMax);
}

}  // namespace

vendil::FitnessP maximisedFitness(const vendil::IndividualP& individual, double value) {
  vendil::FitnessP fitness =
      isReusable(individual->fitness) ? individual->fitness : std::make_shared<vendil::FitnessMax>();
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
      pairScores_[later][earlier] = score;
    }
  }
}

vendil::FitnessP NoteVectorEval::evaluate(const vendil::IndividualP& individual) {
  const auto& notes = static_cast<const NoteVector&>(*(*individual)[0]).notes;
  // Summed as a whole number and converted once: every partial sum is exact either way.
  std::int32_t total = 0;
  for (std::size_t i = 1; i < notes.size(); ++i) {
    total += pairScores_[static_cast<std::size_t>(notes[i])][static_cast<std::size_t>(notes[i - 1])];
  }
  return maximisedFitness(individual, static_cast<double>(total));
}

}  // namespace tavrel

#include "melody/NoteVectorEval.h"

#include <cstdlib>
#include <memory>

#include "melody/NoteVector.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace tavrel {

const std::array<std::int32_t, 12> intervalScores = {10, 5, 15, 50, 40, 30, -10, 35, 40, 45, 20, 1};

vendil::FitnessP NoteVectorEval::evaluate(const vendil::IndividualP& individual) {
  const auto& notes = static_cast<const NoteVector&>(*(*individual)[0]).notes;
  auto fitness = std::make_shared<vendil::FitnessMax>();
  fitness->value = 0.0;
  for (std::size_t i = 1; i < notes.size(); ++i) {
    const int distance = std::abs(scalePitches[static_cast<std::size_t>(notes[i])] -
                                  scalePitches[static_cast<std::size_t>(notes[i - 1])]);
    std::int32_t score = intervalScores[static_cast<std::size_t>(distance % 12)];
    // Leaps wider than an octave count a fifth of their reduced interval; the octave itself keeps 10.
    if (distance > 12) {
      score /= 5;
    }
    fitness->value += static_cast<double>(score);
  }
  return fitness;
}

}  // namespace tavrel

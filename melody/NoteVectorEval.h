#pragma once
// Scores a melody by the musical intervals between neighbouring notes.
#include <array>
#include <cstdint>

#include <vendil/framework/Operator.h>

namespace tavrel {

// Score of an interval, by its size in semitones modulo 12.
extern const std::array<std::int32_t, 12> intervalScores;

class NoteVectorEval : public vendil::EvaluateOp {
 public:
  // A new FitnessMax: the sum of the interval scores of the melody in genotype 0.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;
};

}  // namespace tavrel

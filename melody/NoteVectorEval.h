#pragma once
// Scores a melody by the musical intervals between neighbouring notes.
#include <array>
#include <cstddef>
#include <cstdint>

#include <vendil/framework/Operator.h>

namespace tavrel {

// Score of an interval, by its size in semitones modulo 12.
extern const std::array<std::int32_t, 12> intervalScores;

// A valid FitnessMax with the value for the individual: its own one when no one else holds it (so
// that a step of a run allocates nothing; nobody else can see the change), else a new one.
vendil::FitnessP maximisedFitness(const vendil::IndividualP& individual, double value);

class NoteVectorEval : public vendil::EvaluateOp {
 public:
  NoteVectorEval();
  // Intervals between the pitches of each note index given (scalePitches for the default).
  explicit NoteVectorEval(const std::array<std::int8_t, 14>& indexPitches);
  // A FitnessMax holding the sum of the interval scores of the melody in genotype 0: the individual's
  // own one when no one else holds it, else a new one.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;
  // Writes that sum into the individual's own FitnessMax when no one else holds it; false otherwise.
  bool evaluateInPlace(vendil::Individual& individual) override;

 private:
  // Keys of the pairs of note indices 0..13: two neighbouring notes read as one 16-bit number, the
  // highest being 13 beside 13 in either byte order.
  static constexpr std::size_t pairKeyCount = (13 << 8 | 13) + 1;

  // The score of each pair of note indices by its key, worked out once rather than at every note;
  // keys of no pair stay 0.
  std::array<std::int32_t, pairKeyCount> pairScores_{};
};

// The interval score of a melody with lengths (a RhythmicMelody in genotype 0), sounded first: its
// operators leave that to whoever reads its notes.
class RhythmicIntervalEval : public NoteVectorEval {
 public:
  // Intervals between the pitches of each note index given.
  explicit RhythmicIntervalEval(const std::array<std::int8_t, 14>& indexPitches);
  // Sounds the melody, then scores it as NoteVectorEval::evaluate does.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;
  // Sounds the melody, then scores it as NoteVectorEval::evaluateInPlace does.
  bool evaluateInPlace(vendil::Individual& individual) override;
};

}  // namespace tavrel

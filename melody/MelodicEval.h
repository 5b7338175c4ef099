#pragma once
// Scores a melody as a musician hears it: motion by step, leaps that turn back, a singable range
// with one arch, a close on the tonic, no mechanical repetition, and bar 3 answering bar 1. Each
// feature is a small measure with its weight in one table; docs/melodic-evaluator.md gives the
// reasoning and sources for each.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/framework/Operator.h>
#include "melody/Key.h"

namespace tavrel {

// A melody as the features see it: its note indices, their pitches and the signed intervals.
struct MelodyLine {
  std::vector<std::int8_t> notes;  // scale indices 0..13; index mod 7 is the scale degree, 0 the tonic
  std::vector<int> pitches;        // semitones above the lowest tonic
  std::vector<int> intervals;      // pitches[i + 1] - pitches[i]

  // Refills the line from note indices and the pitch of each index, keeping its storage.
  void assign(const std::vector<std::int8_t>& noteIndices, const std::array<std::int8_t, 14>& indexPitches);
};

// One feature: its measure of a melody and the weight the score gives it.
struct MelodicFeature {
  const char* name;
  double weight;
  double (*measure)(const MelodyLine& line);
};

// The features in the order the breakdown lists them.
const std::vector<MelodicFeature>& melodicFeatures();

// The measure and the weighted contribution of one feature for one melody.
struct FeatureScore {
  const MelodicFeature* feature;
  double value;
  double contribution;  // weight × value
};

// Every feature's part of the score; the score is the sum of the contributions.
std::vector<FeatureScore> melodicBreakdown(const std::vector<std::int8_t>& notes, const Key& key = Key{});
double melodicScore(const std::vector<std::int8_t>& notes, const Key& key = Key{});

class MelodicEval : public vendil::EvaluateOp {
 public:
  // Melodies in that key: its mode gives the intervals, its tonic is index 0.
  explicit MelodicEval(const Key& key = Key{});
  // A FitnessMax holding the melodic score of the melody in genotype 0.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;

 private:
  std::array<std::int8_t, 14> pitches_;  // of each note index in the key
  MelodyLine line_;  // reused from one melody to the next, so that scoring allocates nothing
};

}  // namespace tavrel

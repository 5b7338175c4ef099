/*
 * Maps a melody style to its name and back, and to the code that scores it. A caller either gets
 * an evaluator to run over many individuals or has one melody scored at once with its breakdown.
 * Both routes branch on the style alone, and whatever is not melodic is treated as intervals.
 */
#include "melody/MelodyStyle.h"

#include <memory>

#include "melody/MelodicEval.h"
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace tavrel {

const char* styleName(MelodyStyle style) { return style == MelodyStyle::melodic ? "melodic" : "intervals"; }

// Searches melodyStyles by exact, case-sensitive name, so a style missing from that array is never
// found.
std::optional<MelodyStyle> styleNamed(const std::string& name) {
  for (const MelodyStyle style : melodyStyles) {
    if (name == styleName(style)) {
      return style;
    }
  }
  return std::nullopt;
}

vendil::EvaluateOpP makeEvaluator(MelodyStyle style, const Key& key, bool rhythm) {
  if (style == MelodyStyle::melodic) {
    return std::make_shared<MelodicEval>(key, rhythm);
  }
  if (rhythm) {
    return std::make_shared<RhythmicIntervalEval>(keyPitches(key));
  }
  return std::make_shared<NoteVectorEval>(keyPitches(key));
}

StyleScore scoreMelody(const std::vector<std::int8_t>& notes, MelodyStyle style, const Key& key,
                       const std::vector<std::int8_t>& lengths) {
  if (style == MelodyStyle::melodic) {
    StyleScore result{0.0, {}};
    for (const FeatureScore& part : melodicBreakdown(notes, key, lengths)) {
      result.score += part.contribution;
      result.breakdown.push_back({part.feature->name, part.value, part.feature->weight, part.contribution});
    }
    return result;
  }
  // The evaluator takes an individual, so the melody is wrapped as the only genotype of a
  // temporary one. Weight 1.0 makes the single line's contribution equal the score.
  auto genotype = std::make_shared<NoteVector>(static_cast<std::uint32_t>(notes.size()));
  genotype->notes = notes;
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  const double score = NoteVectorEval(keyPitches(key)).evaluate(individual)->value;
  return {score, {{"intervalScores", score, 1.0, score}}};
}

}  // namespace tavrel

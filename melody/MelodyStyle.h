#pragma once
// The ways a melody can be scored, by the name a person, the registry and the window use.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>
#include "melody/Key.h"

namespace tavrel {

enum class MelodyStyle {
  intervals,  // the sum of the interval scores of neighbouring notes (NoteVectorEval)
  melodic,    // the features of MelodicEval
};

// Every style, the default first: the choices a window or a program offers.
constexpr MelodyStyle melodyStyles[] = {MelodyStyle::intervals, MelodyStyle::melodic};

// The registry key that names the style of a melody run ("intervals" or "melodic").
constexpr const char* melodyStyleKey = "melody.style";

// "intervals" or "melodic".
const char* styleName(MelodyStyle style);
// The style of that name, or none.
std::optional<MelodyStyle> styleNamed(const std::string& name);

// A new evaluator of that style for melodies in the key; with rhythm, for melodies with lengths.
vendil::EvaluateOpP makeEvaluator(MelodyStyle style, const Key& key = Key{}, bool rhythm = false);

// One line of a score's breakdown: a feature's name, its measure, weight and contribution.
struct ScoreLine {
  std::string feature;
  double value;
  double weight;
  double contribution;
};

// A melody's score under a style with its breakdown; the intervals style has one line and ignores
// lengths, which add the rhythm features to the melodic style.
struct StyleScore {
  double score;
  std::vector<ScoreLine> breakdown;
};
StyleScore scoreMelody(const std::vector<std::int8_t>& notes, MelodyStyle style, const Key& key = Key{},
                       const std::vector<std::int8_t>& lengths = {});

}  // namespace tavrel

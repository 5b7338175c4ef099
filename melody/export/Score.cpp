#include "melody/export/Score.h"

#include <sstream>

#include <vendil/framework/Format.h>
#include "melody/NoteLength.h"

namespace tavrel {

std::vector<int> noteTicks(const Score& score) {
  std::vector<int> ticks;
  for (const std::int8_t length : lengthsOf(score.notes.size(), score.lengths)) {
    ticks.push_back(length * ticksPerQuarter / eighthsPerQuarter);
  }
  return ticks;
}

std::string describeRun(const Score& score) {
  std::ostringstream text;
  text << "Tavrel: seed " << score.run.seed << ", population " << score.run.populationSize << ", generations "
       << score.run.generations << ", mutation " << vendil::formatNumber(score.run.mutationProbability)
       << ", tempo " << score.tempo << ", instrument " << score.instrument;
  // Named only when it is not the default, so that files of the interval score read as they always did.
  if (score.run.style != MelodyStyle::intervals) {
    text << ", style " << styleName(score.run.style);
  }
  if (!isDefaultKey(score.run.key)) {
    text << ", key " << tonicName(score.run.key.tonic) << ' ' << modeName(score.run.key.mode);
  }
  if (score.run.rhythm) {
    text << ", rhythm";
  }
  return text.str();
}

}  // namespace tavrel

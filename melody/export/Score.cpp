#include "melody/export/Score.h"

#include <sstream>

#include <vendil/framework/Format.h>

namespace tavrel {

std::string describeRun(const Score& score) {
  std::ostringstream text;
  text << "Tavrel: seed " << score.run.seed << ", population " << score.run.populationSize << ", generations "
       << score.run.generations << ", mutation " << vendil::formatNumber(score.run.mutationProbability)
       << ", tempo " << score.tempo << ", instrument " << score.instrument;
  return text.str();
}

}  // namespace tavrel

#include "melody/Composer.h"

#include <limits>
#include <memory>
#include <random>
#include <string>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include "melody/NoteVector.h"
#include "melody/RhythmicMelody.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>

namespace tavrel {
namespace {

void declareRunParameters(vendil::Registry& registry, const ComposeSettings& settings) {
  // Declared before initialize, so the components' own declarations with defaults leave them be.
  registry.declare("population.size", std::uint32_t(settings.populationSize));
  registry.declare("term.maxgen", std::uint32_t(settings.generations));
  registry.declare("mutation.indprob", double(settings.mutationProbability));
  registry.declare(melodyStyleKey, std::string(styleName(settings.style)));
}

}  // namespace

vendil::StateP prepareComposition(const ComposeSettings& settings) {
  auto state = std::make_shared<vendil::State>();
  if (settings.seed != 0) {
    state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(settings.seed));
  }
  state->useTrace(settings.trace);
  declareRunParameters(*state->registry(), settings);
  state->useEvaluator(makeEvaluator(settings.style, settings.key, settings.rhythm));
  if (settings.rhythm) {
    state->useGenotype(std::make_shared<RhythmicMelody>());
  } else {
    state->useGenotype(std::make_shared<NoteVector>(melodyLength));
  }
  // A failed initialisation is reported by run, which then refuses to start.
  state->initialize();
  return state;
}

std::optional<Melody> compose(const ComposeSettings& settings) {
  // Selection and the hall of fame read the first individual of the deme.
  if (settings.populationSize == 0) {
    return std::nullopt;
  }
  const vendil::StateP state = prepareComposition(settings);
  if (settings.watch) {
    vendil::State& context = *state;
    const auto& watch = settings.watch;
    state->addGenerationObserver([&context, &watch](const vendil::GenerationReport& report) {
      if (!watch(report)) {
        context.requestStop();
      }
    });
  }
  if (!state->run()) {
    return std::nullopt;
  }
  const auto& members = state->hallOfFame()->members();
  if (members.empty() || !members[0]) {
    return std::nullopt;
  }
  const vendil::Individual& best = *members[0];
  Melody melody{static_cast<const NoteVector&>(*best[0]).notes, best.fitness->value, {}};
  if (settings.rhythm) {
    melody.lengths = static_cast<const RhythmicMelody&>(*best[0]).lengths;
  }
  return melody;
}

std::int32_t freshSeed() {
  std::random_device entropy;
  return std::uniform_int_distribution<std::int32_t>(1, std::numeric_limits<std::int32_t>::max())(entropy);
}

bool populationFitsInMemory(std::uint64_t populationSize, bool rhythm) {
  // The estimate the context makes in initialize, taken before any context exists.
  std::string unused;
  const std::uint64_t genotypeBytes = rhythm ? RhythmicMelody().estimateBytes(nullptr, &unused)
                                             : NoteVector(melodyLength).estimateBytes(nullptr, &unused);
  const std::uint64_t perIndividual = vendil::individualOverheadBytes + genotypeBytes;
  return vendil::populationBytes(1, populationSize, perIndividual) <= vendil::usableMemory();
}

}  // namespace tavrel

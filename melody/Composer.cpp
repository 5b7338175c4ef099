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
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace tavrel {
namespace {

void declareRunParameters(vendil::Registry& registry, const ComposeSettings& settings) {
  // Declared before initialize, so the components' own declarations with defaults leave them be.
  registry.declare("population.size", std::uint32_t(settings.populationSize));
  registry.declare("term.maxgen", std::uint32_t(settings.generations));
  registry.declare("mutation.indprob", double(settings.mutationProbability));
  registry.declare(melodyStyleKey, std::string(styleName(settings.style)));
}

// The best member so far: the hall of fame's after a generation; before the first one, which has no
// hall of fame yet, the first of the best in the initial population.
const vendil::Individual& bestOf(const vendil::State& state) {
  const auto& members = state.hallOfFame()->members();
  if (state.generation() > 0 && !members.empty() && members[0]) {
    return *members[0];
  }
  const vendil::Deme& deme = *state.population()->front();
  const vendil::Individual* best = deme.front().get();
  for (const vendil::IndividualP& member : deme) {
    if (member->fitness->outranks(best->fitness)) {
      best = member.get();
    }
  }
  return *best;
}

Melody melodyOf(const vendil::Individual& individual, bool rhythm) {
  if (rhythm) {
    auto& rhythmic = static_cast<RhythmicMelody&>(*individual[0]);
    rhythmic.soundIfChanged();
    return {rhythmic.notes, individual.fitness->value, rhythmic.lengths};
  }
  return {static_cast<const NoteVector&>(*individual[0]).notes, individual.fitness->value, {}};
}

// A start melody is sixteen quarter notes, so it has no place among melodies with lengths.
void placeStartMelody(const vendil::State& state, const ComposeSettings& settings) {
  const std::vector<std::int8_t>& notes = settings.startMelody;
  if (settings.rhythm || notes.size() != melodyLength) {
    return;
  }
  static_cast<NoteVector&>(*(*state.population()->front()->front())[0]).notes = notes;
}

}  // namespace

vendil::StateP prepareComposition(const ComposeSettings& settings) {
  auto state = std::make_shared<vendil::State>();
  if (settings.generator == Generator::wide) {
    state->useRandomizer(std::make_shared<vendil::Mt64Randomizer>(static_cast<std::uint32_t>(settings.seed)));
  } else if (settings.seed != 0) {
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
  if (state->initialize()) {
    placeStartMelody(*state, settings);
  }
  return state;
}

std::optional<Melody> compose(const ComposeSettings& settings) {
  // Selection and the hall of fame read the first individual of the deme.
  if (settings.populationSize == 0) {
    return std::nullopt;
  }
  const vendil::StateP state = prepareComposition(settings);
  if (settings.watch || settings.watchBest) {
    vendil::State& context = *state;
    state->addGenerationObserver([&context, &settings](const vendil::GenerationReport& report) {
      if (settings.watchBest) {
        settings.watchBest(melodyOf(bestOf(context), settings.rhythm));
      }
      if (settings.watch && !settings.watch(report)) {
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
  return melodyOf(*members[0], settings.rhythm);
}

bool beyondGeneratorReach(const ComposeSettings& settings) {
  return settings.generator == Generator::simple && settings.populationSize > simpleGeneratorReach;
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

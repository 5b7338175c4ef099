#include "melody/Composer.h"

#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>

namespace tavrel {
namespace {

// Resident bytes one melody individual costs while a run is under way. bench_evolution --memory
// measured about 275 after initialisation and 350 at the peak of a run (the hall of fame's and the
// statistics' per-individual lists come on top); the margin covers other allocators' slack.
constexpr std::uint64_t bytesPerIndividual = 450;

// The kernel's estimate of what can still be allocated without swapping. Total physical memory
// would admit a population that only fits by pushing other programs (or this one) into swap.
std::uint64_t availableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") {
      return kilobytes * 1024;
    }
    meminfo.ignore(256, '\n');
  }
  // Kernels too old to report it: the physical memory is the best figure left.
  return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
         static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
}

void declareRunParameters(vendil::Registry& registry, const ComposeSettings& settings) {
  // Declared before initialize, so the components' own declarations with defaults leave them be.
  registry.declare("population.size", std::make_shared<std::uint32_t>(settings.populationSize),
                   vendil::ParamUnsigned);
  registry.declare("term.maxgen", std::make_shared<std::uint32_t>(settings.generations),
                   vendil::ParamUnsigned);
  registry.declare("mutation.indprob", std::make_shared<double>(settings.mutationProbability),
                   vendil::ParamDouble);
}

}  // namespace

vendil::StateP prepareComposition(const ComposeSettings& settings) {
  auto state = std::make_shared<vendil::State>();
  if (settings.seed != 0) {
    state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(settings.seed));
  }
  state->useTrace(settings.trace);
  declareRunParameters(*state->registry(), settings);
  state->useEvaluator(std::make_shared<NoteVectorEval>());
  state->useGenotype(std::make_shared<NoteVector>(melodyLength));
  const char* const noArguments[] = {nullptr};
  // A failed initialisation is reported by run, which then refuses to start.
  state->initialize(0, noArguments);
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
  return Melody{static_cast<const NoteVector&>(*best[0]).notes, best.fitness->value};
}

std::int32_t freshSeed() {
  std::random_device entropy;
  return std::uniform_int_distribution<std::int32_t>(1, std::numeric_limits<std::int32_t>::max())(entropy);
}

bool populationFitsInMemory(std::uint64_t populationSize) {
  // One more individual for the hall of fame's copy; divided rather than multiplied, so a huge
  // count cannot overflow.
  return populationSize < availableMemory() / bytesPerIndividual;
}

}  // namespace tavrel

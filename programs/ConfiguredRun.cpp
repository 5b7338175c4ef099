#include "programs/ConfiguredRun.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <system_error>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include "problems/ProblemEval.h"
#include "programs/ParameterOverrides.h"

namespace vendil {
namespace {

constexpr const char* milestoneKey = "milestone.filename";

// The --set arguments in order, then --seed; nullopt after a line on errors for a malformed one.
std::optional<std::vector<ParameterOverride>> collectOverrides(const RunOptions& options,
                                                               std::ostream& errors) {
  std::vector<ParameterOverride> overrides;
  for (const std::string& setting : options.settings) {
    auto override = parseSetting(setting);
    if (!override) {
      errors << "vendil: --set \"" << setting << "\": expected KEY=VALUE" << std::endl;
      return std::nullopt;
    }
    overrides.push_back(std::move(*override));
  }
  if (options.seed) {
    overrides.push_back({"--seed \"" + *options.seed + "\"", "randomizer.seed", *options.seed});
  }
  return overrides;
}

bool makeOutputDirectory(const std::string& directory, std::ostream& errors) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    errors << "vendil: cannot create output folder \"" << directory << "\": " << error.message()
           << std::endl;
    return false;
  }
  return true;
}

// The islands after the first keep quiet but for the trace they are asked for.
bool quietenIsland(const RunOptions& options, std::size_t rank, State& state, std::ofstream& trace,
                   std::ostream& errors) {
  state.useTrace(nullptr);
  if (!options.traceDir.empty() && !options.quiet) {
    if (!makeOutputDirectory(options.traceDir, errors)) {
      return false;
    }
    const auto path = std::filesystem::path(options.traceDir) / ("trace-" + std::to_string(rank) + ".txt");
    trace.open(path);
    if (!trace) {
      errors << "vendil: cannot write the trace file \"" << path.string() << "\"" << std::endl;
      return false;
    }
    state.useTrace(&trace);
    state.useReport(nullptr);
  }
  return true;
}

}  // namespace

std::string outputPath(const RunOptions& options, const std::string& name) {
  return options.outDir.empty() ? name : (std::filesystem::path(options.outDir) / name).string();
}

int runConfiguration(const RunOptions& options, std::ostream& out, std::ostream& errors) {
  const auto overrides = collectOverrides(options, errors);
  if (!overrides) {
    return exitBadUsage;
  }
  if (!options.outDir.empty() && !makeOutputDirectory(options.outDir, errors)) {
    return exitRunFailed;
  }
  auto state = std::make_shared<State>();
  state->useEvaluator(std::make_shared<ProblemEval>());
  if (options.quiet) {
    state->useTrace(nullptr);
    state->useReport(&out);
  } else {
    state->useTrace(&out);
  }
  const bool joined = options.islands && options.islands->count() > 1;
  const std::size_t rank = joined ? options.islands->rank() : 0;
  std::ofstream islandTrace;
  bool traceReady = true;
  if (joined) {
    state->useIslands(options.islands);
    if (rank > 0) {
      traceReady = quietenIsland(options, rank, *state, islandTrace, errors);
    }
  }
  bool refused = false;
  state->afterConfiguration([&](Registry& registry) {
    if (!applyOverrides(*overrides, registry, errors)) {
      refused = true;
      return false;
    }
    // Only a milestone name that was set moves: the default name never switches milestones on.
    if (!options.outDir.empty() && registry.isAssigned(milestoneKey)) {
      registry.assignText(milestoneKey, outputPath(options, registry.get<std::string>(milestoneKey)).c_str());
    }
    if (rank > 0 && registry.isAssigned(milestoneKey)) {
      const std::string name = registry.get<std::string>(milestoneKey) + "." + std::to_string(rank);
      registry.assignText(milestoneKey, name.c_str());
    }
    return true;
  });
  // The context reads the configuration's path from argument 1, as from a program's own arguments.
  const char* const argv[] = {"vendil", options.configPath.c_str(), nullptr};
  const bool initialized = traceReady && state->initialize(2, argv);
  // No island may wait for one that never started.
  if (joined && options.islands->anyOf(!initialized)) {
    if (initialized && rank == 0) {
      errors << "vendil: another island could not start, so the run is cancelled" << std::endl;
    }
    return refused ? exitBadUsage : exitRunFailed;
  }
  if (refused) {
    return exitBadUsage;
  }
  // run reports a failed initialisation itself.
  const bool ran = state->run();
  return initialized && ran ? exitSuccess : exitRunFailed;
}

}  // namespace vendil

#include "programs/ConfiguredRun.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include <vendil/framework/Checkpoint.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include "problems/ProblemEval.h"
#include "programs/ParameterOverrides.h"
#include "programs/ProgressLine.h"
#include "programs/RunCheckpoints.h"
#include "programs/StatisticsFile.h"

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

// The statistics file, open and attached to the run; false after one line on errors.
bool attachStatistics(State& state, const RunOptions& options, StatisticsFile::Format format,
                      std::optional<std::uint32_t> resumedAt, std::ostream& errors) {
  auto file = std::make_shared<StatisticsFile>();
  if (!file->open(outputPath(options, options.statsPath), format, resumedAt, errors)) {
    return false;
  }
  state.addGenerationObserver([file](const GenerationReport& report) { file->write(report); });
  return true;
}

// The limits that end the run, as the termination operators will apply them: the generation count
// ends it unless only another rule was set.
ProgressLimits progressLimits(const Registry& registry) {
  ProgressLimits limits;
  const bool maxtime = registry.isAssigned("term.maxtime");
  if (registry.isAssigned("term.maxgen") || !(maxtime || registry.isAssigned("term.fitnessval"))) {
    limits.generations = registry.get<std::uint32_t>("term.maxgen");
  }
  if (maxtime) {
    limits.seconds = registry.get<double>("term.maxtime");
  }
  return limits;
}

void attachProgress(State& state, std::ostream& terminal) {
  const ProgressLimits limits = progressLimits(*state.registry());
  state.addGenerationObserver([&state, &terminal, limits](const GenerationReport& report) {
    const auto& members = state.hallOfFame()->members();
    // Before the first generation the hall of fame is empty: the first deme's best stands in.
    const double best = !members.empty() && members[0] ? members[0]->fitness->value : report.demes[0].best;
    showProgress(terminal, progressText(report, best, limits));
  });
}

// The checks of the command line that need no file; false after one line on errors.
bool checkOptions(const RunOptions& options, std::ostream& errors) {
  if (options.configPath.empty() == options.resumePath.empty()) {
    errors << "vendil: give either a configuration file or --resume CHECKPOINT" << std::endl;
    return false;
  }
  if (options.checkpointEvery != 0 && options.checkpointPath.empty() && options.resumePath.empty()) {
    errors << "vendil: --checkpoint-every needs --checkpoint FILE" << std::endl;
    return false;
  }
  if (options.islands && options.islands->count() > 1 &&
      !(options.checkpointPath.empty() && options.resumePath.empty())) {
    errors << "vendil: checkpoints are not written for islands under mpirun" << std::endl;
    return false;
  }
  if (!options.statsPath.empty() && !StatisticsFile::formatOf(options.statsPath)) {
    errors << "vendil: --stats \"" << options.statsPath << "\": the name must end in .csv or .jsonl"
           << std::endl;
    return false;
  }
  return true;
}

void useStreams(State& state, bool quiet, std::ostream& out) {
  if (quiet) {
    state.useTrace(nullptr);
    state.useReport(&out);
  } else {
    state.useTrace(&out);
  }
}

// A new run reads the configuration file and lets the command line's values replace its values.
bool initializeNew(State& state, const RunOptions& options, const std::vector<ParameterOverride>& overrides,
                   std::size_t rank, std::ostream& errors, bool& refused) {
  state.afterConfiguration([&](Registry& registry) {
    if (!applyOverrides(overrides, registry, errors)) {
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
  return state.initialize(2, argv);
}

// A resumed run is prepared from the checkpoint's configuration and values without a word (what
// initialize prints, the run printed when it began), then takes the checkpoint's population.
bool initializeResumed(State& state, const Checkpoint& checkpoint, const RunOptions& options, std::ostream& out,
                       std::ostream& errors) {
  std::string reason;
  state.useTrace(nullptr);
  state.useConfigurationText(checkpoint.configuration());
  state.afterConfiguration([&](Registry& registry) { return checkpoint.restoreRegistry(registry, &reason); });
  const char* const argv[] = {"vendil", nullptr};
  if (!state.initialize(1, argv)) {
    if (!reason.empty()) {
      errors << "vendil: cannot resume from \"" << options.resumePath << "\": " << reason << std::endl;
    }
    return false;
  }
  if (!checkpoint.restoreRun(state, &reason)) {
    errors << "vendil: cannot resume from \"" << options.resumePath << "\": " << reason << std::endl;
    return false;
  }
  useStreams(state, options.quiet, out);
  return true;
}

}  // namespace

std::string outputPath(const RunOptions& options, const std::string& name) {
  return options.outDir.empty() ? name : (std::filesystem::path(options.outDir) / name).string();
}

int runConfiguration(const RunOptions& options, std::ostream& out, std::ostream& errors) {
  const auto overrides = collectOverrides(options, errors);
  if (!overrides || !checkOptions(options, errors)) {
    return exitBadUsage;
  }
  if (!options.outDir.empty() && !makeOutputDirectory(options.outDir, errors)) {
    return exitRunFailed;
  }
  const bool resuming = !options.resumePath.empty();
  Checkpoint checkpoint;
  std::string reason;
  if (resuming && !checkpoint.read(options.resumePath, &reason)) {
    errors << "vendil: cannot resume from \"" << options.resumePath << "\": " << reason << std::endl;
    return exitRunFailed;
  }
  auto state = std::make_shared<State>();
  state->useStrictConfiguration(options.strict);
  state->useEvaluator(std::make_shared<ProblemEval>());
  const std::optional<std::uint32_t> resumedAt =
      resuming ? std::optional<std::uint32_t>(checkpoint.generation()) : std::nullopt;
  if (!options.statsPath.empty() &&
      !attachStatistics(*state, options, *StatisticsFile::formatOf(options.statsPath), resumedAt, errors)) {
    return exitRunFailed;
  }
  const bool joined = options.islands && options.islands->count() > 1;
  const std::size_t rank = joined ? options.islands->rank() : 0;
  std::ofstream islandTrace;
  bool traceReady = true;
  if (!resuming) {
    useStreams(*state, options.quiet, out);
  }
  if (joined) {
    state->useIslands(options.islands);
    if (rank > 0) {
      traceReady = quietenIsland(options, rank, *state, islandTrace, errors);
    }
  }
  bool refused = false;
  const bool initialized = traceReady && (resuming ? initializeResumed(*state, checkpoint, options, out, errors)
                                                   : initializeNew(*state, options, *overrides, rank, errors, refused));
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
  // A checkpoint that cannot be used has been reported; a run from scratch would be no resumption.
  if (resuming && !initialized) {
    return exitRunFailed;
  }
  const bool showProgressLine = initialized && options.progress && ::isatty(STDERR_FILENO) == 1;
  if (showProgressLine) {
    attachProgress(*state, errors);
  }
  // A resumed run goes on writing checkpoints to the file it came from, unless told otherwise.
  const std::string checkpointPath =
      !options.checkpointPath.empty() ? outputPath(options, options.checkpointPath) : options.resumePath;
  std::optional<RunCheckpoints> checkpoints;
  if (initialized && !checkpointPath.empty()) {
    checkpoints.emplace(checkpointPath, options.checkpointEvery);
    checkpoints->attach(*state, errors);
  }
  // run reports a failed initialisation itself, and milestone files it could not write.
  const bool ran = state->run();
  if (showProgressLine) {
    errors << std::endl;
  }
  if (checkpoints && checkpoints->interruptedCode() != 0) {
    return checkpoints->interruptedCode();
  }
  return initialized && ran && state->failedMilestoneWrites() == 0 ? exitSuccess : exitRunFailed;
}

}  // namespace vendil

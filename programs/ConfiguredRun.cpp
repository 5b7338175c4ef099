#include "programs/ConfiguredRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include <vendil/engine/Checkpoint.h>
#include <vendil/engine/IslandStart.h>
#include <vendil/engine/MemoryCheck.h>
#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/xml/atomicfile.h>
#include "problems/ProblemEval.h"
#include "programs/OutputCheck.h"
#include "programs/OutputLock.h"
#include "programs/ParameterOverrides.h"
#include "programs/ProgressLine.h"
#include "programs/RunCheckpoints.h"
#include "programs/StatisticsFile.h"

namespace vendil {
namespace {

constexpr const char* milestoneKey = "milestone.filename";
constexpr const char* seedKey = "randomizer.seed";
// A checkpoint larger than this is no checkpoint of ours, whatever it holds.
constexpr std::uint64_t checkpointSizeLimit = 1ULL << 30;

// The files a run writes as it goes, and what it knows of them; they live as long as the run.
struct RunFiles {
  std::ofstream islandTrace;                   // an island's own trace, in --trace-dir
  std::shared_ptr<StatisticsFile> statistics;  // --stats
  std::string statisticsPath;
  std::optional<std::uint32_t> freshSeed;  // a seed for a run that turns out to be given none
  std::optional<std::uint32_t> drawnSeed;  // freshSeed, once the run took it
  OutputLock locks;                        // the checkpoint and the statistics file
  std::ostream* runErrors = nullptr;       // where the run's own errors go once it is under way
};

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
    errors << "vendil: cannot create output folder \"" << directory << "\": " << error.message() << std::endl;
    return false;
  }
  return true;
}

// Island R's own trace in --trace-dir.
std::string islandTracePath(const RunOptions& options, std::size_t rank) {
  return (std::filesystem::path(options.traceDir) / ("trace-" + std::to_string(rank) + ".txt")).string();
}

// The islands after the first keep quiet but for the trace they are asked for.
bool quietenIsland(const RunOptions& options, std::size_t rank, State& state, std::ofstream& trace,
                   std::ostream& errors) {
  state.useTrace(nullptr);
  if (!options.traceDir.empty() && !options.quiet) {
    if (!makeOutputDirectory(options.traceDir, errors)) {
      return false;
    }
    const std::string path = islandTracePath(options, rank);
    trace.open(path);
    if (!trace) {
      errors << "vendil: cannot write the trace file \"" << path << "\"" << std::endl;
      return false;
    }
    state.useTrace(&trace);
    state.useReport(nullptr);
  }
  return true;
}

// The statistics file, open and attached to the run; false after one line on errors. An island of
// several writes a file of its own, as with milestones: one file written by several processes at once
// would mix their lines. A write that fails is told once, and the run stops after that generation.
bool attachStatistics(State& state, const RunOptions& options, std::size_t rank,
                      std::optional<std::uint32_t> resumedAt, RunFiles& files, std::ostream& errors) {
  auto file = std::make_shared<StatisticsFile>();
  const std::string path = islandFileName(outputPath(options, options.statsPath), rank);
  if (!file->open(path, *StatisticsFile::formatOf(options.statsPath), resumedAt, files.drawnSeed, errors)) {
    return false;
  }
  // An island's errors while it starts are held back in a text that is gone by the time it runs.
  state.addGenerationObserver([file, path, &state, &files](const GenerationReport& report) {
    if (file->failure().empty() && !file->write(report)) {
      *files.runErrors << "vendil: cannot write statistics file \"" << path << "\": " << file->failure()
                       << std::endl;
      state.requestStop();
    }
  });
  files.statistics = file;
  files.statisticsPath = path;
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

void attachProgress(State& state, ProgressLine& line) {
  const ProgressLimits limits = progressLimits(*state.registry());
  state.addGenerationObserver([&state, &line, limits](const GenerationReport& report) {
    const auto& members = state.hallOfFame()->members();
    // Before the first generation the hall of fame is empty: the first deme's best stands in.
    const double best = !members.empty() && members[0] ? members[0]->fitness->value : report.demes[0].best;
    line.show(report.seconds, progressText(report, best, limits));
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
  if (!options.statsPath.empty() && !StatisticsFile::formatOf(options.statsPath)) {
    errors << "vendil: --stats \"" << options.statsPath
           << "\": the name must end in .csv or .jsonl, or be - for standard output" << std::endl;
    return false;
  }
  // Every island writes files of its own (NAME, NAME.1, …); standard output is one stream for all.
  const bool joined = options.islands && options.islands->count() > 1;
  for (const auto& [option, path] : {std::pair{"--stats", options.statsPath}, {"--checkpoint", options.checkpointPath}}) {
    if (joined && path == "-") {
      errors << "vendil: " << option << " \"-\": each island writes a file of its own; give a file name"
             << " (island R writes NAME.R)" << std::endl;
      return false;
    }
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
                   std::size_t rank, RunFiles& files, std::ostream& errors, bool& refused) {
  state.afterConfiguration([&](Registry& registry) {
    if (!applyOverrides(overrides, registry, errors)) {
      refused = true;
      return false;
    }
    // A run given no seed (or 0) takes the one drawn for it, and says which, so that it can be repeated.
    if (files.freshSeed && (!registry.isAssigned(seedKey) || registry.get<std::uint32_t>(seedKey) == 0)) {
      registry.assignText(seedKey, std::to_string(*files.freshSeed).c_str());
      files.drawnSeed = files.freshSeed;
      state.recordDrawnSeed(*files.freshSeed);
      errors << "seed: " << *files.freshSeed << std::endl;
    }
    // Only a milestone name that was set moves: the default name never switches milestones on.
    if (!options.outDir.empty() && registry.isAssigned(milestoneKey)) {
      registry.assignText(milestoneKey, outputPath(options, registry.get<std::string>(milestoneKey)).c_str());
    }
    nameIslandMilestones(registry, rank);
    return true;
  });
  // The context reads the configuration's path from argument 1, as from a program's own arguments.
  const char* const argv[] = {"vendil", options.configPath.c_str(), nullptr};
  if (state.initialize(2, argv)) {
    return true;
  }
  // A value the command line gave that a check refused is a mistake in the command line.
  for (const ParameterOverride& override : overrides) {
    refused = refused || state.registry()->isRefused(override.key);
  }
  return false;
}

// A resumed run is prepared from the checkpoint's configuration and values without a word (what
// initialize prints, the run printed when it began), then takes the checkpoint's population.
bool initializeResumed(State& state, const Checkpoint& checkpoint, const std::string& path,
                       std::ostream& errors) {
  std::string reason;
  std::ostream* const trace = state.trace();
  std::ostream* const report = state.report();
  state.useTrace(nullptr);
  state.useConfigurationText(checkpoint.configuration());
  state.afterConfiguration([&](Registry& registry) { return checkpoint.restoreRegistry(registry, &reason); });
  const char* const argv[] = {"vendil", nullptr};
  if (!state.initialize(1, argv)) {
    if (!reason.empty()) {
      errors << "vendil: cannot resume from \"" << path << "\": " << reason << std::endl;
    }
    return false;
  }
  if (!checkpoint.restoreRun(state, &reason)) {
    errors << "vendil: cannot resume from \"" << path << "\": " << reason << std::endl;
    return false;
  }
  state.useTrace(trace);
  state.useReport(report);
  return true;
}

// Reads the checkpoint this island goes on from: a run goes on only as the same island of as many.
bool readCheckpoint(Checkpoint& checkpoint, const std::string& path, std::size_t rank, std::size_t count,
                    std::ostream& errors) {
  std::string reason;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    reason = "not a regular file";
  } else if (::stat(path.c_str(), &status) == 0 &&
             static_cast<std::uint64_t>(status.st_size) > checkpointSizeLimit) {
    reason = "larger than " + std::to_string(checkpointSizeLimit >> 20) + " MiB";
  }
  if (!reason.empty() || !checkpoint.read(path, &reason)) {
    errors << "vendil: cannot resume from \"" << path << "\": " << reason << std::endl;
    return false;
  }
  const std::string mismatch = checkpointShapeMismatch(checkpoint, rank, count);
  if (!mismatch.empty()) {
    errors << "vendil: cannot resume from \"" << path << "\": " << mismatch << std::endl;
    return false;
  }
  return true;
}

// Where checkpoints go: a resumed run goes on writing to the file it came from, unless told otherwise.
std::string checkpointPathOf(const RunOptions& options) {
  return !options.checkpointPath.empty() ? outputPath(options, options.checkpointPath) : options.resumePath;
}

// The run's own files checked against each other and against what it reads, before any work, and the
// checkpoint and statistics files taken for this run; false after one line on errors.
bool prepareOutputs(const State& state, const RunOptions& options, std::size_t rank, RunFiles& files,
                    std::ostream& errors) {
  const Registry& registry = *state.registry();
  std::vector<NamedFile> outputs;
  if (registry.isAssigned(milestoneKey)) {
    outputs.push_back({milestoneKey, registry.get<std::string>(milestoneKey)});
  }
  const std::string checkpointPath =
      checkpointPathOf(options).empty() ? "" : islandFileName(checkpointPathOf(options), rank);
  const std::string resumePath = options.resumePath.empty() ? "" : islandFileName(options.resumePath, rank);
  // Going on writing the checkpoint a run came from is what a resumed run does.
  if (!checkpointPath.empty() && checkpointPath != resumePath) {
    outputs.push_back({"--checkpoint", checkpointPath});
  }
  const std::string statsPath =
      options.statsPath.empty() ? "" : islandFileName(outputPath(options, options.statsPath), rank);
  if (!statsPath.empty()) {
    outputs.push_back({"--stats", statsPath});
  }
  if (rank > 0 && !options.traceDir.empty() && !options.quiet) {
    outputs.push_back({"--trace-dir", islandTracePath(options, rank)});
  }
  const std::vector<NamedFile> inputs = {options.resumePath.empty()
                                             ? NamedFile{"the configuration file", options.configPath}
                                             : NamedFile{"the checkpoint", resumePath}};
  if (!checkOutputs(outputs, inputs, "vendil", errors)) {
    return false;
  }
  for (const NamedFile& owned :
       {NamedFile{"--checkpoint", checkpointPath}, NamedFile{"--stats", statsPath}}) {
    std::string reason;
    if (!owned.path.empty() && !files.locks.take(owned.path, reason)) {
      errors << "vendil: cannot write " << owned.what << " \"" << owned.path << "\": " << reason << std::endl;
      return false;
    }
  }
  return true;
}

// Everything up to the run itself: the options checked, the output files open and the state
// initialised from the configuration or the checkpoint. Returns exitSuccess when the run may begin;
// initialized tells whether the state is ready for it (a new run that is not runs all the same, to
// say so).
int startRun(const RunOptions& options, std::ostream& out, std::ostream& errors, State& state,
             RunFiles& files, bool& initialized) {
  initialized = false;
  const auto overrides = collectOverrides(options, errors);
  if (!overrides || !checkOptions(options, errors)) {
    return exitBadUsage;
  }
  if (!options.outDir.empty() && !makeOutputDirectory(options.outDir, errors)) {
    return exitRunFailed;
  }
  const bool joined = options.islands && options.islands->count() > 1;
  const std::size_t rank = joined ? options.islands->rank() : 0;
  const std::size_t count = joined ? options.islands->count() : 1;
  const bool resuming = !options.resumePath.empty();
  const std::string resumePath = islandFileName(options.resumePath, rank);
  Checkpoint checkpoint;
  if (resuming && !readCheckpoint(checkpoint, resumePath, rank, count, errors)) {
    return exitRunFailed;
  }
  state.useStrictConfiguration(options.strict);
  state.useEvaluator(std::make_shared<ProblemEval>());
  useStreams(state, options.quiet, out);
  if (joined) {
    state.useIslands(options.islands);
    if (rank > 0 && !quietenIsland(options, rank, state, files.islandTrace, errors)) {
      return exitRunFailed;
    }
  }
  bool refused = false;
  initialized = resuming ? initializeResumed(state, checkpoint, resumePath, errors)
                         : initializeNew(state, options, *overrides, rank, files, errors, refused);
  if (refused) {
    return exitBadUsage;
  }
  // A checkpoint that cannot be used has been reported; a run from scratch would be no resumption.
  if (!initialized) {
    return resuming ? exitRunFailed : exitSuccess;
  }
  if (!prepareOutputs(state, options, rank, files, errors)) {
    return exitRunFailed;
  }
  const std::optional<std::uint32_t> resumedAt =
      resuming ? std::optional<std::uint32_t>(checkpoint.generation()) : std::nullopt;
  if (!options.statsPath.empty() && !attachStatistics(state, options, rank, resumedAt, files, errors)) {
    return exitRunFailed;
  }
  return exitSuccess;
}

// The start of one island of several: what it says is held back, and island 0 writes what the
// islands said once all have started; every island gives up when any could not start, since none may
// wait for one that never runs.
int startIsland(const RunOptions& options, std::ostream& out, std::ostream& errors, State& state,
                RunFiles& files, bool& initialized) {
  std::ostringstream said;
  IslandStart start;
  state.useErrors(said);
  start.code = startRun(options, out, said, state, files, initialized);
  state.useErrors(errors);
  if (start.code == exitSuccess && !initialized) {
    start.code = exitRunFailed;
  }
  start.generation = state.generation();
  start.said = said.str();
  if (!agreeToStart(*options.islands, start, !options.resumePath.empty(), "vendil: ", errors)) {
    return start.code != exitSuccess ? start.code : exitRunFailed;
  }
  return exitSuccess;
}

// A seed for a run that turns out to be given none, drawn afresh rather than from the clock, whose
// second repeats across runs started together. Islands take island 0's, which each island's own
// seed derives from: passed along the ring, island R has it after R steps.
std::optional<std::uint32_t> freshSeed(const RunOptions& options) {
  if (!options.resumePath.empty()) {
    return std::nullopt;
  }
  std::random_device device;
  std::uint32_t seed = 0;
  while (seed == 0) {
    seed = device();
  }
  return options.islands && options.islands->count() > 1 ? islandZeroSeed(*options.islands, seed) : seed;
}

// A word as the shell reads it back.
std::string shellWord(const std::string& word) {
  if (!word.empty() &&
      word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=+-,@%") ==
          std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The options a resumed run needs besides --resume to go on exactly as this one would have.
std::string resumeOptions(const RunOptions& options) {
  std::string words;
  const auto add = [&words](const std::string& option, const std::string& value) {
    words += " " + option + (value.empty() ? "" : " " + shellWord(value));
  };
  if (!options.outDir.empty()) add("--out-dir", options.outDir);
  if (!options.statsPath.empty()) add("--stats", options.statsPath);
  if (options.checkpointEvery != 0) add("--checkpoint-every", std::to_string(options.checkpointEvery));
  if (!options.traceDir.empty()) add("--trace-dir", options.traceDir);
  if (options.quiet) add("--quiet", "");
  if (options.progress) add("--progress", "");
  return words;
}

// A checkpoint holds the text of the whole population: a run that could not write one when asked
// would lose what the checkpoint is kept for, so it does not begin.
bool checkpointFitsInMemory(const StateP& state, std::ostream& errors) {
  const Registry& registry = *state->registry();
  const std::uint64_t individuals =
      std::uint64_t{registry.get<std::uint32_t>("population.demes")} * registry.get<std::uint32_t>("population.size") + 1;
  const std::uint64_t bytes = textFormBytes(state, state->genotypes(), individuals);
  const std::uint64_t usable = usableMemory();
  if (bytes <= usable) {
    return true;
  }
  constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
  errors << "vendil: --checkpoint needs about " << bytes / mebibyte << " MiB of memory for the population's text, more than the "
         << usable / mebibyte << " MiB this process may still use" << std::endl;
  return false;
}

// An evaluation that fails (a problem's command that died, say) ends the run with its own line. An
// island whose run fails while the others go on would leave them waiting for it at the next
// agreement: it ends the whole job instead, once it has said why.
bool runIsland(State& state, const RunOptions& options, std::ostream& errors) {
  bool ran = false;
  try {
    ran = state.run();
  } catch (const std::bad_alloc&) {
    if (!options.abandonJob) {
      throw;
    }
    errors << "vendil: out of memory" << std::endl;
  } catch (const std::exception& error) {
    errors << "Error: " << error.what() << std::endl;
  }
  if (!ran && options.abandonJob) {
    options.abandonJob(exitRunFailed);
  }
  return ran;
}

}  // namespace

std::string outputPath(const RunOptions& options, const std::string& name) {
  return options.outDir.empty() || name == standardOutputName
             ? name
             : (std::filesystem::path(options.outDir) / name).string();
}

int runConfiguration(const RunOptions& options, std::ostream& out, std::ostream& errors) {
  auto state = State::create();
  state->useErrors(errors);
  RunFiles files;
  files.freshSeed = freshSeed(options);
  files.runErrors = &errors;
  bool initialized = false;
  const bool joined = options.islands && options.islands->count() > 1;
  const int started = joined ? startIsland(options, out, errors, *state, files, initialized)
                             : startRun(options, out, errors, *state, files, initialized);
  if (started != exitSuccess) {
    return started;
  }
  const bool showProgressLine = initialized && options.progress && ::isatty(STDERR_FILENO) == 1;
  ProgressLine progress(errors);
  std::optional<ProgressWiper> wiper;
  if (showProgressLine) {
    attachProgress(*state, progress);
    if (::isatty(STDOUT_FILENO) == 1) {
      wiper.emplace(out, progress);
    }
  }
  const std::string checkpointPath = checkpointPathOf(options);
  if (initialized && !checkpointPath.empty() && !checkpointFitsInMemory(state, errors)) {
    return exitRunFailed;
  }
  std::optional<RunCheckpoints> checkpoints;
  if (initialized && !checkpointPath.empty()) {
    checkpoints.emplace(checkpointPath, options.checkpointEvery, resumeOptions(options));
    checkpoints->attach(*state, errors);
  }
  // run reports a failed initialisation itself, and milestone files it could not write.
  const bool ran = runIsland(*state, options, errors);
  progress.finish();
  if (checkpoints && checkpoints->interruptedCode() != 0) {
    return checkpoints->interruptedCode();
  }
  const bool written = state->failedMilestoneWrites() == 0 && !(checkpoints && checkpoints->failed()) &&
                       !(files.statistics && !files.statistics->failure().empty());
  return initialized && ran && written ? exitSuccess : exitRunFailed;
}

}  // namespace vendil

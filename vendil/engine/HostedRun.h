#pragma once
/// @file
/// A run that a host drives from memory rather than from a command line (another language's module,
/// a notebook, a test): the configuration from a file or from keys, a seed given or drawn, the figures
/// of every generation kept, checkpoints, a run that goes on from one, and islands in several processes.
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/framework/GenerationReport.h>
#include <vendil/framework/IslandLink.h>

namespace vendil {

struct KindTables;

/// One configuration key with its value, as an Entry element's text.
using ConfigurationEntry = std::pair<std::string, std::string>;

/// The key that adds a genotype of the kind its value names, with that kind's defaults.
constexpr const char* genotypeEntryKey = "Genotype";
/// The key that chooses the algorithm its value names.
constexpr const char* algorithmEntryKey = "Algorithm";

/// A configuration file's text made of keys: "KIND.part" of a known genotype kind goes into that
/// kind's Genotype section, "NAME.part" of a known algorithm into its Algorithm section, every other
/// key into the Registry section, each in the order given. genotypeEntryKey and algorithmEntryKey name
/// a genotype or an algorithm without setting any of its keys. Genotypes come in the order in which
/// the first key of each comes, one of each kind. Throws std::invalid_argument, naming the keys, when
/// two algorithms are chosen or a named kind is unknown.
std::string configurationText(const std::vector<ConfigurationEntry>& entries, const KindTables& kinds);

/// One run, prepared and run by run(). The context lives as long as this object, so that the host
/// reads the results from it; nothing of it outlives the object.
class HostedRun {
 public:
  /// A run scored by the evaluator, whose fitness kind gives the direction.
  explicit HostedRun(EvaluateOpP evaluator);
  ~HostedRun();
  HostedRun(const HostedRun&) = delete;
  HostedRun& operator=(const HostedRun&) = delete;

  /// Reads the configuration from this file.
  void useConfigurationFile(std::string path);
  /// Reads the configuration from this text.
  void useConfigurationText(std::string text);
  /// Reads the configuration that configurationText makes of the keys with the context's kinds;
  /// run throws its std::invalid_argument.
  void useConfigurationEntries(std::vector<ConfigurationEntry> entries) { entries_ = std::move(entries); }
  /// Assigns "randomizer.seed" over the configuration's value. Without a seed here or there, or
  /// with 0, run draws one from the system's random source; seed() tells it either way.
  void useSeed(std::uint32_t seed) { seed_ = seed; }
  /// Goes on with the run a checkpoint holds, instead of beginning from a configuration.
  void resumeFrom(std::string path) { resumePath_ = std::move(path); }
  /// Where the trace and the best-of-run report go; null, the default, suppresses them.
  void useTrace(std::ostream* trace) { trace_ = trace; }
  /// Writes a checkpoint to the path after every this many generations (0: never), and once more when
  /// requestStop or an observer ends the run early, so that it can go on from there.
  void useCheckpoints(std::string path, std::uint32_t every);
  /// Called after the initial evaluation and after every generation, before the checkpoint is written.
  void addGenerationObserver(GenerationObserver observer);
  /// Makes the run one island of several, as the runner's islands are: every island takes island 0's
  /// seed, none runs unless every one started (island 0 alone writes what they said while starting),
  /// a stop asked on one ends all after the same generation, and each island saves and resumes its
  /// own checkpoint (islandFileName). Island 0's hall of fame ends with the best of all islands. Every
  /// island calls run at the same point; one whose run throws must end the whole job, since the
  /// others would wait for it.
  void useIslands(IslandLinkP islands) { islands_ = std::move(islands); }

  /// Prepares the context and runs it; false after lines on errors when the configuration, the
  /// checkpoint or a checkpoint write fails. What the evaluator or an observer throws passes through.
  bool run(std::ostream& errors);
  /// Ends the run after the current generation; safe from any thread, before run or during it.
  void requestStop() { stopAsked_ = true; }

  /// The seed of the run, once run has prepared it.
  std::uint32_t seed() const { return usedSeed_; }
  /// The figures of the initial evaluation (unless resumed) and of every generation the run made.
  const std::vector<GenerationReport>& history() const { return history_; }
  /// Whether requestStop (on any island) or a checkpoint write that failed ended the run before its
  /// termination rule.
  bool stoppedEarly() const { return stoppedEarly_; }
  /// The context, once run has begun: the hall of fame, the population, the registry.
  const StateP& state() const { return state_; }

 private:
  bool prepare(std::ostream& errors);
  bool prepareNew();
  bool prepareResumed(std::ostream& errors);
  void afterGeneration(const GenerationReport& report, std::ostream& errors);
  /// Whether the flag holds on any island (on this one for a single run).
  bool onAnyIsland(bool flag);
  /// This island's number: 0 for a single run.
  std::size_t island() const;

  EvaluateOpP evaluator_;
  std::string configurationPath_;
  std::string configurationText_;
  std::vector<ConfigurationEntry> entries_;
  std::optional<std::uint32_t> seed_;
  std::string resumePath_;
  std::ostream* trace_ = nullptr;
  std::string checkpointPath_;
  std::uint32_t checkpointEvery_ = 0;
  std::vector<GenerationObserver> observers_;
  IslandLinkP islands_;                      // the job's islands; null or one for a single run
  std::optional<std::uint32_t> islandSeed_;  // island 0's drawn seed, for a run given none
  std::atomic<bool> stopAsked_{false};
  bool stoppedEarly_ = false;
  bool checkpointFailed_ = false;
  std::uint32_t usedSeed_ = 0;
  std::vector<GenerationReport> history_;
  StateP state_;
};

}  // namespace vendil

#pragma once
/// @file
/// The evolution context: what every component of a run reads (the registry, the random source, the
/// sinks, the generation count and the stop flag), and the host's entry to the engine that prepares,
/// runs and reports the run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/ErrorLines.h>
#include <vendil/framework/Forward.h>
#include <vendil/framework/GenerationReport.h>
#include <vendil/framework/IslandLink.h>
#include <vendil/framework/KindTable.h>

namespace vendil {

class XmlElement;
class Engine;

/// The evolution context: owns every component of a run through its engine (vendil/engine), which
/// prepares them in a fixed order, runs the generation loop and reports the best individual; the
/// context itself holds what every component reads. Always owned by a std::shared_ptr: make it with
/// create() (or std::make_shared); initialize and run refuse, with one line, a context that no shared
/// pointer owns.
///
/// Exceptions thrown by the host's code (the evaluator, the genotypes and operators a host hands in,
/// observers and hooks) pass through initialize and run to the host; a null fitness from the
/// evaluator is thrown as std::logic_error. The context holds itself alive only while initialize or
/// run is at work, however the call ends, so it dies with the host's last pointer.
class State : public std::enable_shared_from_this<State> {
 public:
  /// A new context owned by a shared pointer, as initialize and run need it.
  static StateP create();
  /// Creates every component; declares no parameter yet.
  State();
  virtual ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  /// A pointer sharing ownership with the pointer that owns this context.
  virtual StateP sharedSelf();

  /// Prepares a run from the configuration file at the path; an empty path reads no file. False,
  /// after one line on standard error for each fault, when the run cannot start; a parameter read or
  /// assigned against its declaration (ParameterError) is one of those faults, and so are the
  /// misuses: a second initialize, a call while initialize or run is at work, or a context that no
  /// shared pointer owns.
  bool initialize(const std::string& configPath = "");
  /// Prepares a run; argv[1] is the configuration file's path when argc > 1.
  bool initialize(int argc, const char* const* argv);
  /// Evaluates the population, then runs generations until a termination operator stops it. False
  /// when initialize failed (with the line "Initialization failed (screaming in horror)." unless
  /// initialize said why itself; the missing genotype's line is kept with it), or after a line on standard error for a ParameterError during the run,
  /// for run before initialize, or for run while this context's initialize or run is at work (from
  /// another thread, or from an observer).
  bool run();

  /// Adds a copy of the genotype to the genotypes every individual carries and returns its genotype index;
  /// initialize declares its parameters.
  std::uint32_t useGenotype(const GenotypeP& genotype);
  /// Sets the fitness evaluation; call before initialize.
  void useEvaluator(EvaluateOpP evaluator);
  /// Replaces the random-number source.
  void useRandomizer(RandomizerP randomizer);
  /// Makes this run one island of several, before initialize. Island r > 0 seeds its generator with
  /// the run's seed (the clock's seconds for 0) plus r times 2654435769, modulo 2^32; migration
  /// runs along a ring through every island's demes; the run ends on every island after the
  /// generation in which any island's termination operators ended it; island 0 reports the best
  /// of run and the statistics over all islands. One island alone is a plain run.
  void useIslands(IslandLinkP islands) { islands_ = std::move(islands); }
  /// The link to the other islands, or null for a plain run.
  const IslandLinkP& islands() const { return islands_; }

  /// Where the trace, the best-of-run report and the statistics go; null suppresses them.
  /// Standard output by default.
  void useTrace(std::ostream* trace) { trace_ = report_ = trace; }
  /// Sends the best-of-run report and the statistics elsewhere than the trace; call after useTrace.
  void useReport(std::ostream* report) { report_ = report; }
  /// Where the context and its components write their error and warning lines; standard error by
  /// default. The stream must outlive every initialize and run that writes to it. A line told more
  /// than three times in a row is counted in one line at the end of the step instead.
  void useErrors(std::ostream& errors);
  /// A seed the host drew for this run rather than took from the user; every milestone then begins
  /// with `<Seed value="S"/>`, so that the run can be repeated from its files.
  void recordDrawnSeed(std::uint32_t seed);
  /// Where error and warning lines go.
  std::ostream& errors() const { return *errors_; }
  /// Where the trace goes, or null.
  std::ostream* trace() const { return trace_; }
  /// Where the best-of-run report and the statistics go, or null.
  std::ostream* report() const { return report_; }

  /// A host's step in initialize, once the configuration file is read and before any component reads
  /// a value: where values given beside the file replace the file's. A false result fails initialize
  /// at once, with no further step and no further message.
  using ConfigurationHook = std::function<bool(Registry& registry)>;
  /// Sets the host's step in initialize (see ConfigurationHook).
  void afterConfiguration(ConfigurationHook hook);

  /// The kinds this context knows by name, copied from the process-wide tables when it was made; a
  /// host's kinds for this context alone go here before initialize.
  KindTables& kinds() { return kinds_; }
  /// The random-number source.
  const RandomizerP& randomizer() const { return randomizer_; }
  /// The parameter registry.
  const RegistryP& registry() const { return registry_; }
  /// The population of demes of individuals.
  const PopulationP& population() const;
  /// The best individual of the run, once the run has evaluated.
  const HallOfFameP& hallOfFame() const;
  /// The statistics operator.
  const StatCalcP& statistics() const;
  /// The genotypes every individual carries, in genotype-index order.
  const std::vector<GenotypeP>& genotypes() const;
  /// Completed generations of the current run.
  std::uint32_t generation() const { return generation_; }
  /// Milestone writes of the current (or last) run that failed; the file keeps the last one written.
  std::uint32_t failedMilestoneWrites() const;
  /// Evaluations made since the current (or last) run began.
  std::uint64_t evaluations() const;
  /// Wall-clock seconds since the current (or last) run began.
  double elapsedSeconds() const;
  /// Ends the run after the current generation; safe to call from any thread.
  void requestStop() { stop_ = true; }
  /// Whether a stop was requested for the current run.
  bool stopRequested() const { return stop_; }

  /// Makes initialize read this configuration text instead of a file (a resumed run reads the text
  /// its checkpoint carries). An empty text reads no configuration.
  void useConfigurationText(std::string text);
  /// The configuration text that initialize read; empty when it read none.
  const std::string& configurationText() const;
  /// After initialize: makes the next run go on from a checkpoint's point instead of beginning: the
  /// population is not evaluated again, and the generation, the evaluations and the time go on from
  /// these values.
  void continueFrom(std::uint32_t generation, std::uint64_t evaluations, double seconds);

  /// Observers are called after the initial evaluation and after every generation, with each
  /// deme's figures. The figures are computed only when at least one observer is registered.
  void addGenerationObserver(GenerationObserver observer);

  /// An unknown section or key in the configuration file fails the configuration instead of being
  /// reported and skipped.
  void useStrictConfiguration(bool strict);

  /// Configuration file reading (called from initialize).
  bool readConfiguration(const std::string& path);
  /// Applies a configuration given as text, as a file's text is applied; source names it in messages.
  bool readConfigurationText(const std::string& text, const std::string& source = "configuration");
  /// Chooses the algorithm an Algorithm section names and reads its entries.
  bool readAlgorithmSection(const XmlElement& element);
  /// Adds the genotypes a Genotype section names, declaring and reading their parameters.
  bool readGenotypeSection(const XmlElement& element);

 private:
  // The engine keeps the generation count and clears the stop flag as the run goes on.
  friend class Engine;

  /// Runs initialize's or run's step (call names it in messages) holding the context alive and
  /// marked at work; false, after one line, for a context no shared pointer owns or one already at
  /// work. The hold goes however the step ends, so the context may be destroyed on return.
  bool atWork(const char* call, const std::function<bool()>& step);

  RandomizerP randomizer_;
  RegistryP registry_;
  KindTables kinds_;
  std::unique_ptr<ErrorLines> errors_;
  std::ostream* trace_ = nullptr;
  std::ostream* report_ = nullptr;
  std::uint32_t generation_ = 0;
  std::atomic<bool> stop_{false};
  IslandLinkP islands_;
  bool initialized_ = false;
  bool initializeCalled_ = false;
  bool failureTold_ = false;  ///< initialize failed and said why: run adds nothing
  std::atomic<bool> atWork_{false};
  StateP self_;
  /// Made last and destroyed first: its components may still reach the context's parts.
  std::unique_ptr<Engine> engine_;
};

}  // namespace vendil

#pragma once
/// @file
/// The engine of one context: assembles a run from the configuration and the host's parts, runs its
/// generation loop and reports it.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <vendil/engine/Milestones.h>
#include <vendil/framework/Forward.h>
#include <vendil/framework/GenerationReport.h>
#include <vendil/framework/State.h>
#include <vendil/population/Migration.h>

namespace vendil {

class XmlElement;

/// The engine of one context, made and owned by it: holds every component of the run (the
/// population, the algorithm, the variation managers, the hall of fame, the statistics, the kinds'
/// catalogues and the operators), prepares them in a fixed order, runs the generations and reports
/// the best of run. The context's host interface (State) hands its calls here.
class Engine {
 public:
  /// An engine for the context, whose kinds it fills with a copy of the process-wide tables.
  explicit Engine(State& state);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Prepares the run (see State::initialize); false when it cannot start.
  bool prepare(const std::string& path);
  /// Whether prepare's only complaint was that no genotype was defined.
  bool onlyGenotypeMissing() const { return genotypeMissingTold_; }
  /// Evaluates the population unless continuing, then runs generations until a termination operator
  /// stops it and reports the best of run.
  bool evolve();

  /// See State::useGenotype.
  std::uint32_t useGenotype(const GenotypeP& genotype);
  /// See State::useEvaluator.
  void useEvaluator(EvaluateOpP evaluator) { evaluator_ = std::move(evaluator); }
  /// See State::addGenerationObserver.
  void addGenerationObserver(GenerationObserver observer) { observers_.push_back(std::move(observer)); }
  /// See State::afterConfiguration.
  void afterConfiguration(State::ConfigurationHook hook) { afterConfiguration_ = std::move(hook); }
  /// See State::useStrictConfiguration.
  void useStrictConfiguration(bool strict) { strictConfiguration_ = strict; }
  /// See State::recordDrawnSeed.
  void recordDrawnSeed(std::uint32_t seed) { milestones_.recordDrawnSeed(seed); }
  /// See State::useConfigurationText.
  void useConfigurationText(std::string text) { configurationText_ = std::move(text); }
  /// See State::configurationText.
  const std::string& configurationText() const { return configurationText_; }
  /// See State::continueFrom.
  void continueFrom(std::uint32_t generation, std::uint64_t evaluations, double seconds);

  /// See State::readConfiguration.
  bool readConfiguration(const std::string& path);
  /// See State::readConfigurationText.
  bool readConfigurationText(const std::string& text, const std::string& source);
  /// See State::readAlgorithmSection.
  bool readAlgorithmSection(const XmlElement& element);
  /// See State::readGenotypeSection.
  bool readGenotypeSection(const XmlElement& element);

  /// The population of demes of individuals.
  const PopulationP& population() const { return population_; }
  /// The best individual of the run.
  const HallOfFameP& hallOfFame() const { return hallOfFame_; }
  /// The statistics operator.
  const StatCalcP& statistics() const { return statistics_; }
  /// The genotypes every individual carries, in genotype-index order.
  const std::vector<GenotypeP>& genotypes() const { return genotypes_; }
  /// Milestone writes of the current (or last) run that failed.
  std::uint32_t failedMilestoneWrites() const { return milestones_.failedWrites(); }
  /// Evaluations made since the current (or last) run began.
  std::uint64_t evaluations() const;
  /// Wall-clock seconds since the current (or last) run began.
  double elapsedSeconds() const;

 private:
  bool trialInitialize();
  void handOverOperators();
  bool initializeComponents();
  void activateOperators();
  /// Makes one object of every kind the context knows.
  void makeCatalogues();
  void declareAllParameters();
  /// False, with one line on standard error, for an unknown randomizer kind.
  bool reseedFromConfiguration();
  /// False, after one line, for more evaluation threads than any machine has.
  bool evaluationThreadsAllowed() const;
  std::uint32_t readEvaluationThreads() const;
  /// False, after one line, when the system cannot start the evaluation threads.
  bool startEvaluationThreads();
  void warnOfNarrowDraws() const;
  /// True when the run ends now; with islands, when it ends on any island.
  bool agreeToStop();
  /// The second line after an unknown kind's error: its name and the known kinds, in order.
  template <typename Kind>
  void tellKnownKinds(const char* what, const std::string& named,
                      const std::map<std::string, Kind>& known) const;
  void beginRun();
  void evaluatePopulation();
  /// Flushes the trace and the report: at once, or, between generations, once a tenth of a second
  /// has passed since they were last flushed.
  void flushOutput(bool atOnce);
  void notifyObservers();
  std::ostream& errors() const { return state_.errors(); }
  const RegistryP& registry() const { return state_.registry(); }

  State& state_;
  LoggerP logger_;
  std::map<std::string, AlgorithmP> algorithms_;
  std::map<std::string, GenotypeP> genotypeCatalogue_;
  std::vector<OperatorP> allOperators_;
  std::vector<OperatorP> activeOperators_;
  bool algorithmChosen_ = false;
  bool genotypeDefined_ = false;
  bool genotypeMissingTold_ = false;  ///< prepare's only complaint was the missing genotype
  bool strictConfiguration_ = false;
  PopulationP population_;
  AlgorithmP algorithm_;
  CrossoverP crossover_;
  MutationP mutation_;
  EvaluateOpP evaluator_;
  HallOfFameP hallOfFame_;
  StatCalcP statistics_;
  std::vector<GenotypeP> genotypes_;
  State::ConfigurationHook afterConfiguration_;
  std::chrono::steady_clock::time_point runStart_;
  std::chrono::steady_clock::time_point lastFlush_;  // of the trace and the report
  std::string configurationText_;
  bool continuing_ = false;
  double secondsBefore_ = 0.0;  ///< of a continued run, before its checkpoint
  std::vector<GenerationObserver> observers_;
  Migration migration_;
  Milestones milestones_;
};

}  // namespace vendil

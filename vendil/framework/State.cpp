/*
 * Gives the host one object to prepare and run an evolution, while the engine behind it does the
 * work. Both initialize and run pass their step to atWork, which holds the context alive, refuses
 * overlapping calls and turns a ParameterError into a line and a false result. Three flags link
 * the two calls: whether initialize was called, whether it succeeded and whether it already
 * explained a failure. Most other methods forward to the engine, so the context must have built it
 * before they are used.
 */
#include <vendil/framework/State.h>

#include <iostream>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
// The framework's one upward reach: the context hands its run to the engine above the algorithms.
#include <vendil/engine/Engine.h>

namespace vendil {

namespace {

// Runs one step of the host interface; a parameter read or assigned against its declaration ends it
// with a line on standard error and a false result.
template <typename Step>
bool reportingParameterErrors(std::ostream& errors, Step step) {
  try {
    // Only ParameterError is caught here; any other exception travels on to the host.
    return step();
  } catch (const ParameterError& error) {
    errors << "Error: " << error.what() << std::endl;
    return false;
  }
}

}  // namespace

State::State() : errors_(std::make_unique<ErrorLines>(std::cerr)), trace_(&std::cout), report_(&std::cout) {
  useRandomizer(std::make_shared<SimpleRandomizer>(0));
  registry_ = std::make_shared<Registry>();
  // The registry keeps a pointer to the error stream, so that stream must exist first. The engine
  // comes last because it receives this context with its other parts in place.
  registry_->useErrors(*errors_);
  engine_ = std::make_unique<Engine>(*this);
}

// Defined here because destroying the engine's unique_ptr needs the complete Engine type, which
// the header only declares.
State::~State() = default;

StateP State::create() { return std::make_shared<State>(); }

// Throws std::bad_weak_ptr when no shared pointer owns the context, whereas atWork tests for that
// case and reports it.
StateP State::sharedSelf() { return shared_from_this(); }

bool State::atWork(const char* call, const std::function<bool()>& step) {
  // Declared first, so that it is the last to go: the context may die with it, after every member's use.
  const StateP self = weak_from_this().lock();
  if (!self) {
    errors() << "Error: " << call
             << " needs a context owned by a std::shared_ptr; make it with State::create()" << std::endl;
    return false;
  }
  // The exchange sets the flag and reads its old value in one step, so of two threads only one
  // gets through. The refused call returns before Release exists and so leaves the other call's
  // flag set.
  if (atWork_.exchange(true)) {
    errors() << "Error: " << call << " was called while this context's initialize or run is at work"
             << std::endl;
    return false;
  }
  self_ = self;
  struct Release {
    State& state;
    ~Release() {
      // The hold is dropped before the flag is cleared; in the other order, a call starting on
      // another thread could have its own self_ reset. The local self still keeps the context
      // alive here.
      state.self_.reset();
      state.atWork_ = false;
    }
  } release{*this};
  const bool done = reportingParameterErrors(errors(), step);
  errors_->tellRepeats();
  return done;
}

bool State::initialize(int argc, const char* const* argv) {
  // A missing or null argument becomes an empty path, which the other overload takes as no file.
  return initialize(argc > 1 && argv[1] != nullptr ? argv[1] : "");
}

bool State::initialize(const std::string& configPath) {
  return atWork("initialize", [&] {
    // A second preparation would add a second population and second operator lists to the first.
    if (initializeCalled_) {
      errors() << "Error: initialize was called a second time on this context; a new run needs a new context"
               << std::endl;
      return false;
    }
    // Set before the preparation, so a failed attempt also uses up the context.
    initializeCalled_ = true;
    const std::uint64_t linesBefore = errors_->lines();
    initialized_ = engine_->prepare(configPath);
    // Counting lines shows whether the preparation explained itself: with 2 lines before and 2
    // after, nothing was told, and run prints its own failure line.
    failureTold_ = !initialized_ && !engine_->onlyGenotypeMissing() && errors_->lines() > linesBefore;
    return initialized_;
  });
}

bool State::run() {
  return atWork("run", [this] {
    if (!initializeCalled_) {
      errors() << "Error: run was called before initialize" << std::endl;
      return false;
    }
    // After a failure that initialize explained, the line would only repeat that it failed.
    if (!initialized_) {
      if (!failureTold_) {
        errors() << "Initialization failed (screaming in horror)." << std::endl;
      }
      return false;
    }
    // The flags stay as they are, so a further call to run reaches evolve again.
    return engine_->evolve();
  });
}

const PopulationP& State::population() const { return engine_->population(); }

const HallOfFameP& State::hallOfFame() const { return engine_->hallOfFame(); }

const StatCalcP& State::statistics() const { return engine_->statistics(); }

const std::vector<GenotypeP>& State::genotypes() const { return engine_->genotypes(); }

std::uint32_t State::failedMilestoneWrites() const { return engine_->failedMilestoneWrites(); }

std::uint64_t State::evaluations() const { return engine_->evaluations(); }

double State::elapsedSeconds() const { return engine_->elapsedSeconds(); }

void State::continueFrom(std::uint32_t generation, std::uint64_t evaluations, double seconds) {
  engine_->continueFrom(generation, evaluations, seconds);
}

void State::addGenerationObserver(GenerationObserver observer) {
  engine_->addGenerationObserver(std::move(observer));
}

std::uint32_t State::useGenotype(const GenotypeP& genotype) { return engine_->useGenotype(genotype); }

void State::useEvaluator(EvaluateOpP evaluator) { engine_->useEvaluator(std::move(evaluator)); }

// Only the sink inside the ErrorLines object changes, so the pointer the registry received in the
// constructor stays valid.
void State::useErrors(std::ostream& errors) { errors_->useSink(errors); }

void State::useRandomizer(RandomizerP randomizer) { randomizer_ = std::move(randomizer); }

void State::recordDrawnSeed(std::uint32_t seed) { engine_->recordDrawnSeed(seed); }

void State::afterConfiguration(ConfigurationHook hook) { engine_->afterConfiguration(std::move(hook)); }

void State::useConfigurationText(std::string text) { engine_->useConfigurationText(std::move(text)); }

const std::string& State::configurationText() const { return engine_->configurationText(); }

void State::useStrictConfiguration(bool strict) {
  engine_->useStrictConfiguration(strict);
  // The registry needs the setting too, since readSection itself decides what an undeclared key
  // does.
  registry_->refuseUnknownKeys(strict);
}

// Reading happens while initialize is at work, so this must not go through atWork, which would
// refuse the nested call.
bool State::readConfiguration(const std::string& path) { return engine_->readConfiguration(path); }

bool State::readConfigurationText(const std::string& text, const std::string& source) {
  return engine_->readConfigurationText(text, source);
}

bool State::readAlgorithmSection(const XmlElement& element) { return engine_->readAlgorithmSection(element); }

bool State::readGenotypeSection(const XmlElement& element) { return engine_->readGenotypeSection(element); }

}  // namespace vendil

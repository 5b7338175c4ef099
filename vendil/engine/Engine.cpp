#include <vendil/engine/Engine.h>

#include <algorithm>
#include <ctime>
#include <ostream>
#include <system_error>
#include <thread>

#include <vendil/algorithms/Algorithm.h>
#include <vendil/engine/Kinds.h>
#include <vendil/engine/MemoryCheck.h>
#include <vendil/engine/RunReport.h>
#include <vendil/framework/ConfigurationFile.h>
#include <vendil/framework/Logger.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Deme.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// One new object of every kind in the table, under the table's names.
template <typename Kind>
std::map<std::string, std::shared_ptr<Kind>> catalogueOf(const KindTable<Kind>& table) {
  std::map<std::string, std::shared_ptr<Kind>> catalogue;
  for (const std::string& name : table.names()) {
    catalogue[name] = table.make(name);
  }
  return catalogue;
}

std::string nameOf(const XmlElement& element) {
  const char* name = element.elementName();
  return name != nullptr ? name : "";
}

// The widest population and code the simple generator's 15-bit draws reach.
constexpr std::uint32_t simpleDrawPositions = rawDrawMax + 1;
constexpr std::int32_t simpleDrawBits = 15;
// More evaluation threads than this is a slip of the keyboard rather than a machine: each thread
// costs its memory and its start, and no machine a run is planned for has more hardware threads.
constexpr std::uint32_t mostEvaluationThreads = 1024;
// The step between the seeds of neighbouring islands: 2^32 divided by the golden ratio.
constexpr std::uint32_t islandSeedStep = 2654435769u;

}  // namespace

Engine::Engine(State& state)
    : state_(state),
      logger_(std::make_shared<Logger>()),
      population_(std::make_shared<Population>()),
      crossover_(std::make_shared<Crossover>()),
      mutation_(std::make_shared<Mutation>()),
      hallOfFame_(std::make_shared<HallOfFame>()),
      statistics_(std::make_shared<StatCalc>()) {
  state.kinds() = copyOfKinds();
}

Engine::~Engine() = default;

void Engine::makeCatalogues() {
  const KindTables& kinds = state_.kinds();
  algorithms_ = catalogueOf(kinds.algorithms);
  genotypeCatalogue_ = catalogueOf(kinds.genotypes);
  for (const std::string& name : kinds.operators.names()) {
    allOperators_.push_back(kinds.operators.make(name));
  }
}

bool Engine::prepare(const std::string& path) {
  const StateP& self = state_.self_;
  makeCatalogues();
  declareAllParameters();
  // The genotypes the host handed in are declared here, after the host's own declarations, so that
  // a value the host declared first stays in place.
  for (const GenotypeP& genotype : genotypes_) {
    genotype->declareParameters(self);
  }
  bool ready = true;
  // A failed configuration still lets the later steps run, so that all their messages appear.
  if (!path.empty()) {
    ready = readConfiguration(path);
  } else if (!configurationText_.empty()) {
    ready = readConfigurationText(configurationText_, "configuration");
  }
  if (ready && afterConfiguration_ && !afterConfiguration_(*registry())) {
    return false;
  }
  const bool seeded = reseedFromConfiguration();
  const bool threadsAllowed = evaluationThreadsAllowed();
  if (!algorithmChosen_) {
    algorithm_ = algorithms_.at("SteadyStateTournament");
  }
  if (!genotypeDefined_) {
    // A configuration that could not be read has said what went wrong; no genotype follows from it.
    if (ready) {
      errors() << "Error: no Genotype defined!" << std::endl;
      genotypeMissingTold_ = true;
    }
    return false;
  }
  if (!milestones_.readSettings(*registry(), path, errors()) || !populationFitsInMemory(self, genotypes_)) {
    return false;
  }
  const bool genotypesUsable = trialInitialize();
  if (!ready || !seeded || !threadsAllowed || !genotypesUsable) {
    return false;
  }
  handOverOperators();
  const bool componentsReady = initializeComponents();
  activateOperators();
  if (!evaluator_) {
    errors() << "Error: no evaluator defined!" << std::endl;
    return false;
  }
  const bool evaluatorReady = evaluator_->initialize(self);
  if (!componentsReady || !evaluatorReady) {
    return false;
  }
  warnOfNarrowDraws();
  return startEvaluationThreads();
}

bool Engine::trialInitialize() {
  // Initialising a throw-away copy checks each genotype's parameters before any individual exists.
  const StateP& self = state_.self_;
  bool usable = true;
  for (const GenotypeP& genotype : genotypes_) {
    const bool result = genotype->copy()->initialize(self);
    usable = usable && result;
  }
  return usable;
}

void Engine::handOverOperators() {
  // List k of each manager belongs to genotype index k.
  for (const GenotypeP& genotype : genotypes_) {
    crossover_->operators.push_back(genotype->crossoverOperators());
    mutation_->operators.push_back(genotype->mutationOperators());
  }
  algorithm_->evaluator = evaluator_;
  algorithm_->crossover = crossover_;
  algorithm_->mutation = mutation_;
}

bool Engine::initializeComponents() {
  // Every component is initialised, also after an earlier one failed, so each reports its own errors.
  const StateP& self = state_.self_;
  const bool populationReady = population_->initialize(self);
  const bool results[] = {populationReady,
                          algorithm_->initialize(self),
                          mutation_->initialize(self),
                          crossover_->initialize(self),
                          logger_->initialize(self),
                          populationReady && migration_.initialize(self)};
  bool all = true;
  for (const bool result : results) {
    all = all && result;
  }
  return all;
}

void Engine::activateOperators() {
  const StateP& self = state_.self_;
  for (const OperatorP& op : allOperators_) {
    if (op->initialize(self)) {
      activeOperators_.push_back(op);
    }
  }
  // Without any operator asking to take part, the run would never end.
  if (activeOperators_.empty()) {
    activeOperators_.push_back(allOperators_.front());
  }
}

void Engine::declareAllParameters() {
  const StateP& self = state_.self_;
  Milestones::declareParameters(*registry());
  registry()->declare("evaluation.threads", std::uint32_t(1));
  migration_.declareParameters(self);
  for (const auto& [name, algorithm] : algorithms_) {
    algorithm->declareParameters(self);
  }
  for (const OperatorP& op : allOperators_) {
    op->declareParameters(self);
  }
  mutation_->declareParameters(self);
  crossover_->declareParameters(self);
  if (evaluator_) {
    evaluator_->declareParameters(self);
  }
  state_.randomizer()->declareParameters(self);
  population_->declareParameters(self);
  logger_->declareParameters(self);
}

bool Engine::reseedFromConfiguration() {
  // A host's declared seed counts as an assigned one does.
  std::uint32_t seed =
      registry()->isDeclared("randomizer.seed") ? registry()->get<std::uint32_t>("randomizer.seed") : 0;
  if (joinedToIslands(state_) && state_.islands()->rank() > 0) {
    const std::uint32_t base = seed != 0 ? seed : static_cast<std::uint32_t>(std::time(nullptr));
    seed = base + static_cast<std::uint32_t>(state_.islands()->rank()) * islandSeedStep;
  }
  const std::string kind =
      registry()->isDeclared("randomizer.kind") ? registry()->get<std::string>("randomizer.kind") : "simple";
  if (kind == "mt64") {
    state_.useRandomizer(std::make_shared<Mt64Randomizer>(seed));
  } else if (kind != "simple") {
    errors() << "Error: unknown randomizer.kind \"" << kind << "\" (known: simple, mt64)" << std::endl;
    registry()->markRefused("randomizer.kind");
    return false;
  } else if (seed != 0) {
    // A host's own source keeps its sequence; the simple one starts over from the seed.
    if (auto* simple = dynamic_cast<SimpleRandomizer*>(state_.randomizer().get())) {
      simple->seed(seed);
    }
  }
  return true;
}

bool Engine::evaluationThreadsAllowed() const {
  const auto threads = registry()->get<std::uint32_t>("evaluation.threads");
  if (threads > mostEvaluationThreads) {
    errors() << "Error: evaluation.threads " << threads << " is more than " << mostEvaluationThreads
             << ", the most a run may use (0 takes one per processor)" << std::endl;
    registry()->markRefused("evaluation.threads");
    return false;
  }
  return true;
}

bool Engine::startEvaluationThreads() {
  const std::uint32_t threads = readEvaluationThreads();
  try {
    algorithm_->useEvaluationThreads(threads);
  } catch (const std::system_error& error) {
    errors() << "Error: cannot start " << threads << " evaluation threads: " << error.what() << std::endl;
    return false;
  }
  return true;
}

std::uint32_t Engine::readEvaluationThreads() const {
  const auto threads = registry()->get<std::uint32_t>("evaluation.threads");
  if (threads != 0) {
    return threads;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void Engine::warnOfNarrowDraws() const {
  if (!dynamic_cast<const SimpleRandomizer*>(state_.randomizer().get())) {
    return;
  }
  if (population_->demeSize > simpleDrawPositions) {
    errors() << "Warning: population.size " << population_->demeSize << " is above " << simpleDrawPositions
             << ", the most positions the simple generator's draws reach; set randomizer.kind to mt64"
             << std::endl;
  }
  for (const GenotypeP& genotype : *population_->front()->front()) {
    if (genotype->codeBits() > simpleDrawBits) {
      errors() << "Warning: " << genotype->name << " genotype " << genotype->genotypeIndex << " has "
               << genotype->codeBits() << "-bit codes, wider than the " << simpleDrawBits
               << " bits the simple generator's draws reach; set randomizer.kind to mt64" << std::endl;
    }
  }
}

bool Engine::evolve() {
  const StateP& self = state_.self_;
  state_.stop_ = false;
  milestones_.beginRun();
  beginRun();
  // The stop flag is tested before each generation, so at least one always runs.
  while (!agreeToStop()) {
    algorithm_->advancePopulation(self);
    ++state_.generation_;
    if (migration_.isDue(state_.generation_)) {
      migration_.migrate(state_);
    }
    hallOfFame_->operate(self);
    for (const OperatorP& op : activeOperators_) {
      op->operate(self);
    }
    if (milestones_.dueAfter(state_.generation_)) {
      milestones_.write(state_, errors());
    }
    flushOutput(false);
    notifyObservers();
  }
  if (joinedToIslands(state_)) {
    gatherBestOfIslands(state_);
  }
  reportBestOfRun(state_);
  reportStatistics(self);
  flushOutput(true);
  if (milestones_.on()) {
    milestones_.write(state_, errors());
  }
  milestones_.tellFailures(errors());
  return true;
}

void Engine::beginRun() {
  runStart_ = std::chrono::steady_clock::now();
  if (continuing_) {
    // The counters were set by continueFrom, and the population was evaluated before its checkpoint.
    continuing_ = false;
    return;
  }
  state_.generation_ = 0;
  algorithm_->evaluations = 0;
  secondsBefore_ = 0.0;
  evaluatePopulation();
  notifyObservers();
}

void Engine::continueFrom(std::uint32_t generation, std::uint64_t evaluations, double seconds) {
  continuing_ = true;
  state_.generation_ = generation;
  algorithm_->evaluations = evaluations;
  secondsBefore_ = seconds;
}

void Engine::evaluatePopulation() {
  std::vector<IndividualP> everyone;
  for (const DemeP& deme : *population_) {
    everyone.insert(everyone.end(), deme->begin(), deme->end());
  }
  algorithm_->evaluateAll(everyone);
}

bool Engine::agreeToStop() {
  const bool stopping = state_.stop_;
  return joinedToIslands(state_) ? state_.islands()->anyOf(stopping) : stopping;
}

std::uint64_t Engine::evaluations() const { return algorithm_ ? algorithm_->evaluations : 0; }

double Engine::elapsedSeconds() const {
  return secondsBefore_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
}

void Engine::notifyObservers() {
  if (observers_.empty()) {
    return;
  }
  GenerationReport report;
  report.generation = state_.generation_;
  report.evaluations = evaluations();
  report.seconds = elapsedSeconds();
  for (const DemeP& deme : *population_) {
    report.demes.push_back(StatCalc::describe(*deme, state_.statistics()->reference));
  }
  for (const GenerationObserver& observer : observers_) {
    observer(report);
  }
}

// The trace is written line by line without flushing, so that a long run is not one system call per
// line: it leaves the buffer here, between generations once a tenth of a second has passed (often
// enough for anyone watching the file; a fast run's generations would otherwise each wait for their
// own write), and at the end of the run. Standard error is tied to standard output, so a message there
// still comes after the trace written before it; on a terminal, standard output is line-buffered, so
// each line still shows as soon as it is written.
void Engine::flushOutput(bool atOnce) {
  constexpr std::chrono::milliseconds flushInterval(100);
  const auto now = std::chrono::steady_clock::now();
  if (!atOnce && now - lastFlush_ < flushInterval) {
    return;
  }
  lastFlush_ = now;
  for (std::ostream* stream : {state_.trace(), state_.report()}) {
    if (stream != nullptr) {
      stream->flush();
    }
  }
}

std::uint32_t Engine::useGenotype(const GenotypeP& genotype) {
  GenotypeP copy = genotype->copy();
  const auto index = static_cast<std::uint32_t>(genotypes_.size());
  copy->genotypeIndex = index;
  genotypes_.push_back(std::move(copy));
  genotypeDefined_ = true;
  return index;
}

bool Engine::readConfiguration(const std::string& path) {
  if (!readConfigurationFile(path, configurationText_, errors())) {
    return false;
  }
  return readConfigurationText(configurationText_, path);
}

bool Engine::readConfigurationText(const std::string& text, const std::string& source) {
  const XmlElement top = parseConfiguration(text, source, strictConfiguration_, errors());
  if (top.isEmpty()) {
    return false;
  }
  for (int i = 0; i < top.childCount(); ++i) {
    const XmlElement section = top.childAt(i);
    const std::string sectionName = nameOf(section);
    bool result = true;
    if (sectionName == "Registry") {
      result = registry()->readSection(section, "", 0);
    } else if (sectionName == "Algorithm") {
      result = readAlgorithmSection(section);
    } else if (sectionName == "Genotype") {
      result = readGenotypeSection(section);
    } else {
      errors() << "Unknown node: " << sectionName << std::endl;
      result = !strictConfiguration_;
    }
    if (!result) {
      return false;
    }
  }
  return true;
}

template <typename Kind>
void Engine::tellKnownKinds(const char* what, const std::string& named,
                            const std::map<std::string, Kind>& known) const {
  errors() << '"' << named << "\" is not one of the known " << what << "s:";
  const char* separator = " ";
  for (const auto& entry : known) {
    errors() << separator << entry.first;
    separator = ", ";
  }
  errors() << std::endl;
}

bool Engine::readAlgorithmSection(const XmlElement& element) {
  if (element.childCount() == 0) {
    errors() << "Error: no algorithm named in Algorithm node!" << std::endl;
    return false;
  }
  if (element.childCount() > 1) {
    errors() << "Warning: multiple Algorithm nodes found! (using the first one)" << std::endl;
  }
  const XmlElement chosen = element.childAt(0);
  const auto entry = algorithms_.find(nameOf(chosen));
  if (entry == algorithms_.end()) {
    errors() << "Error: unknown Algorithm!" << std::endl;
    tellKnownKinds("algorithm", nameOf(chosen), algorithms_);
    return false;
  }
  algorithm_ = entry->second;
  algorithmChosen_ = true;
  return registry()->readSection(chosen, algorithm_->name, 0);
}

bool Engine::readGenotypeSection(const XmlElement& element) {
  const StateP& self = state_.self_;
  for (int i = 0; i < element.childCount(); ++i) {
    const XmlElement child = element.childAt(i);
    const auto entry = genotypeCatalogue_.find(nameOf(child));
    if (entry == genotypeCatalogue_.end()) {
      errors() << "Error: unknown Genotype!" << std::endl;
      tellKnownKinds("genotype", nameOf(child), genotypeCatalogue_);
      return false;
    }
    const GenotypeP& prototype = entry->second;
    const auto index = static_cast<std::uint32_t>(genotypes_.size());
    prototype->genotypeIndex = index;
    prototype->declareParameters(self);
    if (!registry()->readSection(child, prototype->name, index)) {
      return false;
    }
    useGenotype(prototype);
  }
  return true;
}

}  // namespace vendil

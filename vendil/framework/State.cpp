#include <vendil/framework/State.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <thread>

#include <vendil/framework/ConfigurationFile.h>
#include <vendil/framework/Kinds.h>
#include <vendil/framework/Logger.h>
#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/xml/xmlparser.h>
// The one upward reach of the framework: the context owns the run, so it assembles every layer.
#include <vendil/algorithms/Algorithm.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Deme.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>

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

// Runs one step of the host interface; a parameter read or assigned against its declaration ends it
// with a line on standard error and a false result.
template <typename Step>
bool reportingParameterErrors(std::ostream& errors, Step step) {
  try {
    return step();
  } catch (const ParameterError& error) {
    errors << "Error: " << error.what() << std::endl;
    return false;
  }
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

// Fitness values as text that reads back to the last bit.
std::string valuesText(const std::vector<double>& values) {
  std::ostringstream text;
  text << std::hexfloat;
  for (const double value : values) {
    text << value << ' ';
  }
  return text.str();
}

void readValues(const std::string& text, std::vector<double>& values) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    values.push_back(std::strtod(word.c_str(), nullptr));
  }
}

}  // namespace

State::State() : trace_(&std::cout), report_(&std::cout), errors_(std::make_unique<ErrorLines>(std::cerr)) {
  population_ = std::make_shared<Population>();
  crossover_ = std::make_shared<Crossover>();
  mutation_ = std::make_shared<Mutation>();
  initialized_ = false;
  algorithmChosen_ = false;
  genotypeDefined_ = false;
  kinds_ = KindTables{genotypeKinds(), algorithmKinds(), operatorKinds()};
  useRandomizer(std::make_shared<SimpleRandomizer>(0));
  registry_ = std::make_shared<Registry>();
  registry_->useErrors(*errors_);
  logger_ = std::make_shared<Logger>();
  hallOfFame_ = std::make_shared<HallOfFame>();
  statistics_ = std::make_shared<StatCalc>();
}

StateP State::create() { return std::make_shared<State>(); }

StateP State::sharedSelf() { return shared_from_this(); }

bool State::atWork(const char* call, const std::function<bool()>& step) {
  // Declared first, so that it is the last to go: the context may die with it, after every member's use.
  const StateP self = weak_from_this().lock();
  if (!self) {
    errors() << "Error: " << call
              << " needs a context owned by a std::shared_ptr; make it with State::create()" << std::endl;
    return false;
  }
  if (atWork_.exchange(true)) {
    errors() << "Error: " << call << " was called while this context's initialize or run is at work"
              << std::endl;
    return false;
  }
  self_ = self;
  struct Release {
    State& state;
    ~Release() {
      state.self_.reset();
      state.atWork_ = false;
    }
  } release{*this};
  const bool done = reportingParameterErrors(errors(), step);
  errors_->tellRepeats();
  return done;
}

bool State::initialize(int argc, const char* const* argv) {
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
    initializeCalled_ = true;
    const std::uint64_t linesBefore = errors_->lines();
    initialized_ = prepare(configPath);
    failureTold_ = !initialized_ && !genotypeMissingTold_ && errors_->lines() > linesBefore;
    return initialized_;
  });
}

void State::makeCatalogues() {
  algorithms_ = catalogueOf(kinds_.algorithms);
  genotypeCatalogue_ = catalogueOf(kinds_.genotypes);
  for (const std::string& name : kinds_.operators.names()) {
    allOperators_.push_back(kinds_.operators.make(name));
  }
}

bool State::prepare(const std::string& path) {
  makeCatalogues();
  declareAllParameters();
  // The genotypes the host handed in are declared here, after the host's own declarations, so that
  // a value the host declared first stays in place.
  for (const GenotypeP& genotype : genotypes_) {
    genotype->declareParameters(self_);
  }
  bool ready = true;
  // A failed configuration still lets the later steps run, so that all their messages appear.
  if (!path.empty()) {
    ready = readConfiguration(path);
  } else if (!configurationText_.empty()) {
    ready = readConfigurationText(configurationText_);
  }
  if (ready && afterConfiguration_ && !afterConfiguration_(*registry_)) {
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
  if (!readMilestoneSettings(path) || !populationFitsInMemory()) {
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
  const bool evaluatorReady = evaluator_->initialize(self_);
  if (!componentsReady || !evaluatorReady) {
    return false;
  }
  warnOfNarrowDraws();
  return startEvaluationThreads();
}

bool State::trialInitialize() {
  // Initialising a throw-away copy checks each genotype's parameters before any individual exists.
  bool usable = true;
  for (const GenotypeP& genotype : genotypes_) {
    const bool result = genotype->copy()->initialize(self_);
    usable = usable && result;
  }
  return usable;
}

void State::handOverOperators() {
  // List k of each manager belongs to genotype index k.
  for (const GenotypeP& genotype : genotypes_) {
    crossover_->operators.push_back(genotype->crossoverOperators());
    mutation_->operators.push_back(genotype->mutationOperators());
  }
  algorithm_->evaluator = evaluator_;
  algorithm_->crossover = crossover_;
  algorithm_->mutation = mutation_;
}

bool State::initializeComponents() {
  // Every component is initialised, also after an earlier one failed, so each reports its own errors.
  const bool populationReady = population_->initialize(self_);
  const bool results[] = {populationReady,
                          algorithm_->initialize(self_),
                          mutation_->initialize(self_),
                          crossover_->initialize(self_),
                          logger_->initialize(self_),
                          populationReady && migration_.initialize(self_)};
  bool all = true;
  for (const bool result : results) {
    all = all && result;
  }
  return all;
}

void State::activateOperators() {
  for (const OperatorP& op : allOperators_) {
    if (op->initialize(self_)) {
      activeOperators_.push_back(op);
    }
  }
  // Without any operator asking to take part, the run would never end.
  if (activeOperators_.empty()) {
    activeOperators_.push_back(allOperators_.front());
  }
}

void State::declareAllParameters() {
  registry_->declare("milestone.interval", std::uint32_t(0));
  registry_->declare("milestone.filename", std::string("milestone.txt"));
  registry_->declare("evaluation.threads", std::uint32_t(1));
  migration_.declareParameters(self_);
  for (const auto& [name, algorithm] : algorithms_) {
    algorithm->declareParameters(self_);
  }
  for (const OperatorP& op : allOperators_) {
    op->declareParameters(self_);
  }
  mutation_->declareParameters(self_);
  crossover_->declareParameters(self_);
  if (evaluator_) {
    evaluator_->declareParameters(self_);
  }
  randomizer_->declareParameters(self_);
  population_->declareParameters(self_);
  logger_->declareParameters(self_);
}

bool State::reseedFromConfiguration() {
  // A host's declared seed counts as an assigned one does.
  std::uint32_t seed =
      registry_->isDeclared("randomizer.seed") ? registry_->get<std::uint32_t>("randomizer.seed") : 0;
  if (joinedToIslands() && islands_->rank() > 0) {
    const std::uint32_t base = seed != 0 ? seed : static_cast<std::uint32_t>(std::time(nullptr));
    seed = base + static_cast<std::uint32_t>(islands_->rank()) * islandSeedStep;
  }
  const std::string kind =
      registry_->isDeclared("randomizer.kind") ? registry_->get<std::string>("randomizer.kind") : "simple";
  if (kind == "mt64") {
    useRandomizer(std::make_shared<Mt64Randomizer>(seed));
  } else if (kind != "simple") {
    errors() << "Error: unknown randomizer.kind \"" << kind << "\" (known: simple, mt64)" << std::endl;
    return false;
  } else if (seed != 0) {
    // A host's own source keeps its sequence; the simple one starts over from the seed.
    if (auto* simple = dynamic_cast<SimpleRandomizer*>(randomizer_.get())) {
      simple->seed(seed);
    }
  }
  return true;
}

bool State::joinedToIslands() const { return islands_ && islands_->count() > 1; }

bool State::evaluationThreadsAllowed() const {
  const auto threads = registry_->get<std::uint32_t>("evaluation.threads");
  if (threads > mostEvaluationThreads) {
    errors() << "Error: evaluation.threads " << threads << " is more than " << mostEvaluationThreads
              << ", the most a run may use (0 takes one per processor)" << std::endl;
    return false;
  }
  return true;
}

bool State::startEvaluationThreads() {
  const std::uint32_t threads = readEvaluationThreads();
  try {
    algorithm_->useEvaluationThreads(threads);
  } catch (const std::system_error& error) {
    errors() << "Error: cannot start " << threads << " evaluation threads: " << error.what() << std::endl;
    return false;
  }
  return true;
}

std::uint32_t State::readEvaluationThreads() const {
  const auto threads = registry_->get<std::uint32_t>("evaluation.threads");
  if (threads != 0) {
    return threads;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void State::warnOfNarrowDraws() const {
  if (!dynamic_cast<const SimpleRandomizer*>(randomizer_.get())) {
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

bool State::readMilestoneSettings(const std::string& configurationPath) {
  milestoneInterval_ = registry_->get<std::uint32_t>("milestone.interval");
  milestoneFileName_ = registry_->get<std::string>("milestone.filename");
  // The default name alone never switches milestones on: only a configuration file does.
  milestonesOn_ = registry_->isAssigned("milestone.filename");
  std::error_code unused;
  if (milestonesOn_ && !configurationPath.empty() &&
      std::filesystem::equivalent(configurationPath, milestoneFileName_, unused)) {
    errors() << "Error: milestone.filename \"" << milestoneFileName_
              << "\" names the configuration file itself" << std::endl;
    return false;
  }
  return true;
}

bool State::populationFitsInMemory() {
  // Checked before even the trial genotypes are made: one of them alone may be too large.
  const std::uint64_t usable = usableMemory();
  const auto refuse = [this, usable](const std::string& setting, std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    errors() << "Error: " << setting << " needs about " << bytes / mebibyte
              << " MiB of memory, more than the " << usable / mebibyte << " MiB this process may use"
              << std::endl;
    return false;
  };
  std::uint64_t perIndividual = individualOverheadBytes;
  for (const GenotypeP& genotype : genotypes_) {
    std::string setting;
    const std::uint64_t bytes = genotype->estimateBytes(self_, &setting);
    if (bytes > usable) {
      return refuse(setting, bytes);
    }
    perIndividual += bytes;
  }
  const auto demes = registry_->get<std::uint32_t>("population.demes");
  const auto size = registry_->get<std::uint32_t>("population.size");
  const std::uint64_t bytes = populationBytes(demes, size, perIndividual);
  if (bytes <= usable) {
    return true;
  }
  // The larger of the two counts is the one to blame.
  return refuse(
      size >= demes ? "population.size " + std::to_string(size) : "population.demes " + std::to_string(demes),
      bytes);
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
    return evolve();
  });
}

bool State::evolve() {
  stop_ = false;
  milestoneWrites_ = failedMilestoneWrites_ = 0;
  beginRun();
  // The stop flag is tested before each generation, so at least one always runs.
  while (!agreeToStop()) {
    algorithm_->advancePopulation(self_);
    ++generation_;
    if (migration_.isDue(generation_)) {
      migration_.migrate(*this);
    }
    hallOfFame_->operate(self_);
    for (const OperatorP& op : activeOperators_) {
      op->operate(self_);
    }
    if (milestonesOn_ && milestoneInterval_ > 0 && generation_ % milestoneInterval_ == 0) {
      writeMilestone();
    }
    flushOutput();
    notifyObservers();
  }
  if (joinedToIslands()) {
    gatherBestOfIslands();
  }
  reportBestOfRun();
  reportStatistics();
  flushOutput();
  if (milestonesOn_) {
    writeMilestone();
  }
  if (failedMilestoneWrites_ > 0) {
    errors() << "Warning: " << failedMilestoneWrites_ << " of " << milestoneWrites_
              << " milestone writes to " << milestoneFileName_ << " failed" << std::endl;
  }
  return true;
}

void State::beginRun() {
  runStart_ = std::chrono::steady_clock::now();
  if (continuing_) {
    // The counters were set by continueFrom, and the population was evaluated before its checkpoint.
    continuing_ = false;
    return;
  }
  generation_ = 0;
  algorithm_->evaluations = 0;
  secondsBefore_ = 0.0;
  evaluatePopulation();
  notifyObservers();
}

void State::continueFrom(std::uint32_t generation, std::uint64_t evaluations, double seconds) {
  continuing_ = true;
  generation_ = generation;
  algorithm_->evaluations = evaluations;
  secondsBefore_ = seconds;
}

void State::evaluatePopulation() {
  std::vector<IndividualP> everyone;
  for (const DemeP& deme : *population_) {
    everyone.insert(everyone.end(), deme->begin(), deme->end());
  }
  algorithm_->evaluateAll(everyone);
}

bool State::agreeToStop() {
  const bool stopping = stop_;
  return joinedToIslands() ? islands_->anyOf(stopping) : stopping;
}

void State::gatherBestOfIslands() {
  if (hallOfFame_->holdsFront()) {
    gatherFrontsOfIslands();
    return;
  }
  // A run stopped before its first generation has no member; it still takes part in the gathering.
  const IndividualP own = hallOfFame_->members().front();
  XmlElement best;
  if (own) {
    own->writeExact(best);
  }
  const std::vector<std::string> texts = islands_->gather(own ? best.toText(false, singleByteXmlOptions) : "");
  std::vector<IndividualP> others;
  for (std::size_t rank = 1; own && rank < texts.size(); ++rank) {
    IndividualP other = own->clone();
    if (other->read(parseText(texts[rank].c_str(), singleByteXmlOptions, "Individual", nullptr))) {
      others.push_back(std::move(other));
    }
  }
  hallOfFame_->consider(others);
}

void State::gatherFrontsOfIslands() {
  XmlElement own;
  hallOfFame_->writeExact(own);
  const std::vector<std::string> texts = islands_->gather(own.toText(false, singleByteXmlOptions));
  std::vector<IndividualP> others;
  for (std::size_t rank = 1; rank < texts.size(); ++rank) {
    HallOfFame front;
    if (front.read(parseText(texts[rank].c_str(), singleByteXmlOptions, "HallOfFame", nullptr),
                   *population_->front()->front())) {
      others.insert(others.end(), front.members().begin(), front.members().end());
    }
  }
  hallOfFame_->consider(others);
}

// Scores of several objectives are described by each island for its own population; island 0's
// front, gathered from every island, gives the hypervolume.
void State::reportStatistics() {
  if (!joinedToIslands() || StatCalc::holdsObjectives(*population_)) {
    statistics_->operate(self_);
    return;
  }
  std::vector<double> values = StatCalc::valuesOf(*population_);
  const std::vector<std::string> texts = islands_->gather(valuesText(values));
  // Island 0 reports the figures over every island; the others keep their own.
  if (islands_->rank() == 0) {
    values.clear();
    for (const std::string& text : texts) {
      readValues(text, values);
    }
  }
  statistics_->describeValues(self_, std::move(values));
}

std::uint64_t State::evaluations() const { return algorithm_ ? algorithm_->evaluations : 0; }

double State::elapsedSeconds() const {
  return secondsBefore_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
}

void State::addGenerationObserver(GenerationObserver observer) { observers_.push_back(std::move(observer)); }

void State::notifyObservers() {
  if (observers_.empty()) {
    return;
  }
  GenerationReport report;
  report.generation = generation_;
  report.evaluations = evaluations();
  report.seconds = elapsedSeconds();
  for (const DemeP& deme : *population_) {
    report.demes.push_back(StatCalc::describe(*deme, statistics_->reference));
  }
  for (const GenerationObserver& observer : observers_) {
    observer(report);
  }
}

// The trace is written line by line without flushing, so that a long run is not one system call per
// line: it leaves the buffer once per generation here. Standard error is tied to standard output, so a
// message there still comes after the trace written before it; on a terminal, standard output is
// line-buffered, so each line still shows as soon as it is written.
void State::flushOutput() {
  for (std::ostream* stream : {trace_, report_}) {
    if (stream != nullptr) {
      stream->flush();
    }
  }
}

void State::reportBestOfRun() {
  if (report_ == nullptr) {
    return;
  }
  XmlElement best;
  hallOfFame_->write(best);
  *report_ << std::endl << "Best of run: " << std::endl << best.toText(true, singleByteXmlOptions) << std::endl;
}

void State::writeMilestone() {
  XmlElement top = XmlElement::createTopElement("Vendil");
  // Only a drawn seed is written: it is the one thing about such a run that nothing else records.
  if (drawnSeed_) {
    XmlElement seed = XmlElement::createTopElement("Seed");
    seed.addAttribute("value", std::to_string(*drawnSeed_).c_str());
    top.addChild(seed);
  }
  XmlElement hallOfFame;
  hallOfFame_->write(hallOfFame);
  top.addChild(hallOfFame);
  XmlElement population;
  population_->write(population);
  top.addChild(population);
  ++milestoneWrites_;
  std::string reason;
  // A lost milestone is no reason to end a run; the file keeps the last one written whole. The
  // reason is told once, the count at the end of the run.
  if (top.writeFile(milestoneFileName_.c_str(), singleByteXmlOptions, nullptr, true, &reason) != XmlNoError &&
      failedMilestoneWrites_++ == 0) {
    errors() << "Warning: cannot write milestone file " << milestoneFileName_ << ": " << reason << std::endl;
  }
}

std::uint32_t State::useGenotype(const GenotypeP& genotype) {
  GenotypeP copy = genotype->copy();
  const auto index = static_cast<std::uint32_t>(genotypes_.size());
  copy->genotypeIndex = index;
  genotypes_.push_back(std::move(copy));
  genotypeDefined_ = true;
  return index;
}

void State::useEvaluator(EvaluateOpP evaluator) { evaluator_ = std::move(evaluator); }

void State::useErrors(std::ostream& errors) { errors_->useSink(errors); }

void State::useRandomizer(RandomizerP randomizer) { randomizer_ = std::move(randomizer); }

void State::useStrictConfiguration(bool strict) {
  strictConfiguration_ = strict;
  registry_->refuseUnknownKeys(strict);
}

bool State::readConfiguration(const std::string& path) {
  if (!readConfigurationFile(path, configurationText_, errors())) {
    return false;
  }
  return readConfigurationText(configurationText_, path);
}

bool State::readConfigurationText(const std::string& text, const std::string& source) {
  const XmlElement top = parseConfiguration(text, source, strictConfiguration_, errors());
  if (top.isEmpty()) {
    return false;
  }
  for (int i = 0; i < top.childCount(); ++i) {
    const XmlElement section = top.childAt(i);
    const std::string sectionName = nameOf(section);
    bool result = true;
    if (sectionName == "Registry") {
      result = registry_->readSection(section, "", 0);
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
void State::tellKnownKinds(const char* what, const std::string& named,
                           const std::map<std::string, Kind>& known) const {
  errors() << '"' << named << "\" is not one of the known " << what << "s:";
  const char* separator = " ";
  for (const auto& entry : known) {
    errors() << separator << entry.first;
    separator = ", ";
  }
  errors() << std::endl;
}

bool State::readAlgorithmSection(const XmlElement& element) {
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
  return registry_->readSection(chosen, algorithm_->name, 0);
}

bool State::readGenotypeSection(const XmlElement& element) {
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
    prototype->declareParameters(self_);
    if (!registry_->readSection(child, prototype->name, index)) {
      return false;
    }
    useGenotype(prototype);
  }
  return true;
}

}  // namespace vendil

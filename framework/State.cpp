/*
 * Sets up the context of a run and takes in the parts a program supplies. The constructor creates
 * the default operators, random-number source, registry and other services. After that
 * useEvaluator and useRandomizer replace what is held, while useGenotype collects genotypes by
 * index. The constructor sets no evaluator, so that is left to the program.
 */
#include "framework/State.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "algorithms/Algorithm.h"
#include "algorithms/RouletteWheel.h"
#include "algorithms/SteadyStateTournament.h"
#include "framework/Logger.h"
#include "framework/Randomizer.h"
#include "framework/Registry.h"
#include "framework/TermMaxGenOp.h"
#include "genotypes/Crossover.h"
#include "genotypes/Genotype.h"
#include "genotypes/Mutation.h"
#include "population/Deme.h"
#include "population/HallOfFame.h"
#include "population/Individual.h"
#include "population/Population.h"
#include "population/StatCalc.h"
#include "xml/xmlparser.h"

namespace vendil {

namespace {

// Files an entry under its own name, so a second entry of the same name replaces the first.
template <typename Catalogue, typename Entry>
void addToCatalogue(Catalogue& catalogue, const Entry& entry) {
  catalogue[entry->name] = entry;
}

}  // namespace

State::State() : trace_(&std::cout) {
  population_ = std::make_shared<Population>();
  crossover_ = std::make_shared<Crossover>();
  mutation_ = std::make_shared<Mutation>();
  // These options are set outside this object, so they also govern XML parsed elsewhere once a
  // State has been made.
  setXmlOptions(2, true, true, true);
  initialized_ = false;
  algorithmChosen_ = false;
  genotypeDefined_ = false;
  addToCatalogue(algorithms_, std::make_shared<SteadyStateTournament>());
  addToCatalogue(algorithms_, std::make_shared<RouletteWheel>());
  allOperators_.push_back(std::make_shared<TermMaxGenOp>());
  useRandomizer(std::make_shared<SimpleRandomizer>(0));
  registry_ = std::make_shared<Registry>();
  logger_ = std::make_shared<Logger>();
  hallOfFame_ = std::make_shared<HallOfFame>();
  statistics_ = std::make_shared<StatCalc>();
}

// Works only while a shared_ptr owns this State, so it cannot be used from the constructor.
StateP State::sharedSelf() { return shared_from_this(); }

bool State::initialize(int, const char* const*) { return false; }

bool State::run() { return false; }

// Numbers and keeps a copy, not the object passed in. The index is the count before adding: 0 for
// the first genotype, 1 for the second.
std::uint32_t State::useGenotype(const GenotypeP& genotype) {
  GenotypeP copy = genotype->copy();
  const auto index = static_cast<std::uint32_t>(genotypes_.size());
  copy->genotypeIndex = index;
  genotypes_.push_back(std::move(copy));
  genotypeDefined_ = true;
  return index;
}

void State::useEvaluator(EvaluateOpP evaluator) { evaluator_ = std::move(evaluator); }

void State::useRandomizer(RandomizerP randomizer) { randomizer_ = std::move(randomizer); }

bool State::readConfiguration(const std::string&) { return false; }

bool State::readAlgorithmSection(const XmlElement&) { return false; }

bool State::readGenotypeSection(const XmlElement&) { return false; }

void State::declareAllParameters() {}

void State::readMilestoneSettings() {}

void State::writeMilestone() {}

void State::evaluatePopulation() {}

}  // namespace vendil

#pragma once
// Small stand-ins for the parts a host supplies (a genotype, an evaluator, a random source), so that
// the population model and the algorithms can be tested without any real genotype kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include "support/ScriptedRandomizer.h"
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil::test {

using testsupport::ScriptedRandomizer;

// A scripted source answering integer draws and unit draws from their own lists.
inline std::shared_ptr<ScriptedRandomizer> script(std::initializer_list<std::int32_t> integers,
                                                  std::initializer_list<double> units) {
  return std::make_shared<ScriptedRandomizer>(integers, units);
}

// A genotype that is one whole number. Initialisation draws it from 0 to 99; crossover makes the
// child ten times the first parent plus the second, kept below 1000 (both parents are read before
// the child is written, so a parent may be the child, and the parents' order shows); mutation adds
// a draw from 1 to 9.
class Counter : public Genotype {
 public:
  explicit Counter(int start = 0) : value(start) { name = "Counter"; }

  bool initialize(const StateP& state) override {
    value = state->randomizer()->drawInteger(0, 99);
    return true;
  }
  GenotypeP copy() const override { return std::make_shared<Counter>(*this); }
  std::vector<CrossoverOpP> crossoverOperators() override;
  std::vector<MutationOpP> mutationOperators() override;
  void write(XmlElement& element) const override {
    element = XmlElement::createTopElement("Counter");
    element.addAttribute("size", "1");
    element.addText(std::to_string(value).c_str());
  }

  int value;
};

inline int& counterOf(const IndividualP& individual, std::size_t genotype = 0) {
  return static_cast<Counter&>(*(*individual)[genotype]).value;
}

class CounterJoin : public CrossoverOp {
 public:
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override {
    const int joined = (10 * static_cast<Counter&>(*parent1).value + static_cast<Counter&>(*parent2).value) % 1000;
    static_cast<Counter&>(*child).value = joined;
    return true;
  }
};

class CounterStep : public MutationOp {
 public:
  bool mutate(const GenotypeP& genotype) override {
    static_cast<Counter&>(*genotype).value += state->randomizer()->drawInteger(1, 9);
    return true;
  }
};

inline std::vector<CrossoverOpP> Counter::crossoverOperators() { return {std::make_shared<CounterJoin>()}; }
inline std::vector<MutationOpP> Counter::mutationOperators() { return {std::make_shared<CounterStep>()}; }

// Scores an individual by its first counter, and counts how often it was asked.
template <typename F>
class CounterEval : public EvaluateOp {
 public:
  FitnessP evaluate(const IndividualP& individual) override {
    ++calls;
    auto fitness = std::make_shared<F>();
    fitness->value = counterOf(individual);
    return fitness;
  }

  int calls = 0;
};

template <typename F>
FitnessP fitnessOf(double value) {
  auto fitness = std::make_shared<F>();
  fitness->value = value;
  return fitness;
}

// An individual with one counter and an evaluated fitness.
template <typename F = FitnessMax>
IndividualP individualOf(double value, int counter = 0) {
  auto individual = std::make_shared<Individual>();
  individual->push_back(std::make_shared<Counter>(counter));
  individual->fitness = fitnessOf<F>(value);
  return individual;
}

// A deme of individuals with these fitness values; each counter equals its value.
template <typename F = FitnessMax>
DemeP demeOf(std::initializer_list<double> values) {
  auto deme = std::make_shared<Deme>();
  for (double value : values) {
    deme->push_back(individualOf<F>(value, static_cast<int>(value)));
    deme->back()->index = static_cast<std::uint32_t>(deme->size() - 1);
  }
  deme->nominalSize = static_cast<std::uint32_t>(deme->size());
  return deme;
}

// A context with the counter genotype in use and the trace suppressed.
inline StateP counterState(RandomizerP randomizer) {
  auto state = std::make_shared<State>();
  state->useTrace(nullptr);
  state->useRandomizer(std::move(randomizer));
  state->useGenotype(std::make_shared<Counter>());
  return state;
}

inline void declareUnsigned(const StateP& state, const std::string& key, std::uint32_t value) {
  state->registry()->declare(key, std::make_shared<std::uint32_t>(value), ParamUnsigned);
}

inline void declareDouble(const StateP& state, const std::string& key, double value) {
  state->registry()->declare(key, std::make_shared<double>(value), ParamDouble);
}

// The lines of a captured trace, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vendil::test

#pragma once
// The test genotype: one whole number, with its two operators and an evaluator that scores it, so
// that the framework, the population model, the variation managers and the algorithms can be tested
// without any real genotype kind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/xml/xmlparser.h>

namespace testsupport {

// Initialisation draws the number from 0 to top (with top at the raw draw maximum and the
// process-wide generator, the number is the raw draw). Crossover makes the child ten times the first
// parent plus the second, kept below 1000 (both parents are read before the child is written, so a
// parent may be the child, and the parents' order shows); mutation adds a draw from 1 to 9.
class Counter : public vendil::Genotype {
 public:
  explicit Counter(int start = 0, int drawTop = 99) : value(start), top(drawTop) { name = "Counter"; }

  bool initialize(const vendil::StateP& state) override {
    value = state->randomizer()->drawInteger(0, top);
    return usable;
  }
  vendil::GenotypeP copy() const override { return std::make_shared<Counter>(*this); }
  std::vector<vendil::CrossoverOpP> crossoverOperators() override;
  std::vector<vendil::MutationOpP> mutationOperators() override;
  void declareParameters(const vendil::StateP&) override { ++declareCalls; }
  // Notes the generation of every write, so that milestone tests see when they happen.
  void write(vendil::XmlElement& element) const override {
    element = vendil::XmlElement::createTopElement("Counter");
    element.addAttribute("size", "1");
    element.addText(std::to_string(value).c_str());
    if (observed != nullptr) {
      writeGenerations.push_back(observed->generation());
    }
  }

  int value;
  int top;
  bool usable = true;  // what initialize answers
  int declareCalls = 0;
  static inline vendil::State* observed = nullptr;
  static inline std::vector<std::uint32_t> writeGenerations;
};

inline int& counterOf(const vendil::IndividualP& individual, std::size_t genotype = 0) {
  return static_cast<Counter&>(*(*individual)[genotype]).value;
}

class CounterJoin : public vendil::CrossoverOp {
 public:
  bool mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
            const vendil::GenotypeP& child) override {
    const int joined =
        (10 * static_cast<Counter&>(*parent1).value + static_cast<Counter&>(*parent2).value) % 1000;
    static_cast<Counter&>(*child).value = joined;
    return true;
  }
};

class CounterStep : public vendil::MutationOp {
 public:
  bool mutate(const vendil::GenotypeP& genotype) override {
    static_cast<Counter&>(*genotype).value += state->randomizer()->drawInteger(1, 9);
    return true;
  }
};

inline std::vector<vendil::CrossoverOpP> Counter::crossoverOperators() {
  return {std::make_shared<CounterJoin>()};
}
inline std::vector<vendil::MutationOpP> Counter::mutationOperators() {
  return {std::make_shared<CounterStep>()};
}

// Scores an individual by its first genotype's number when that is a Counter, with 0 otherwise, and
// counts how often it was asked.
template <typename F = vendil::FitnessMax>
class CounterEval : public vendil::EvaluateOp {
 public:
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override {
    ++calls;
    auto fitness = std::make_shared<F>();
    if (auto counter = std::dynamic_pointer_cast<Counter>((*individual)[0])) {
      fitness->value = counter->value;
    }
    return fitness;
  }
  void declareParameters(const vendil::StateP& state) override {
    ++declareCalls;
    if (onDeclare) onDeclare(*state->registry());
  }
  bool initialize(const vendil::StateP&) override { return usable; }

  int calls = 0;
  int declareCalls = 0;
  bool usable = true;  // what initialize answers
  void (*onDeclare)(vendil::Registry&) = nullptr;
};

// A context with the counter genotype in use and the trace suppressed.
inline vendil::StateP counterState(vendil::RandomizerP randomizer) {
  auto state = std::make_shared<vendil::State>();
  state->useTrace(nullptr);
  state->useRandomizer(std::move(randomizer));
  state->useGenotype(std::make_shared<Counter>());
  return state;
}

}  // namespace testsupport

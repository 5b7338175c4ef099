#pragma once
// One algorithm wired as the context wires it: counter genotype, counter evaluator, both managers,
// a captured trace and a population of one hand-built deme.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Context.h"
#include "support/Counter.h"
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Population.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>

namespace testsupport {

template <typename A>
struct AlgorithmRig {
  AlgorithmRig(vendil::RandomizerP randomizer, vendil::DemeP deme, double indProbability)
      : state(counterState(std::move(randomizer))) {
    state->useTrace(&trace);
    state->population()->push_back(std::move(deme));
    declareDouble(state, "mutation.indprob", indProbability);
    mutation->declareParameters(state);
    Counter counter;
    crossover->operators.push_back(counter.crossoverOperators());
    mutation->operators.push_back(counter.mutationOperators());
    mutation->initialize(state);
    crossover->initialize(state);
    algorithm.evaluator = evaluator;
    algorithm.crossover = crossover;
    algorithm.mutation = mutation;
  }

  // Declares the algorithm's parameters (a value declared before keeps its place) and initialises it.
  bool prepare() {
    algorithm.declareParameters(state);
    return algorithm.initialize(state);
  }

  const vendil::Deme& deme() const { return *state->population()->front(); }

  std::vector<int> counters() const {
    std::vector<int> values;
    for (const vendil::IndividualP& individual : deme()) {
      values.push_back(counterOf(individual));
    }
    return values;
  }

  std::vector<std::string> lines() const { return linesOf(trace.str()); }

  std::ostringstream trace;
  vendil::StateP state;
  std::shared_ptr<CounterEval<vendil::FitnessMax>> evaluator =
      std::make_shared<CounterEval<vendil::FitnessMax>>();
  vendil::CrossoverP crossover = std::make_shared<vendil::Crossover>();
  vendil::MutationP mutation = std::make_shared<vendil::Mutation>();
  A algorithm;
};

// How many lines begin with the prefix.
inline std::size_t countLines(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t count = 0;
  for (const std::string& line : lines) {
    count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  }
  return count;
}

}  // namespace testsupport

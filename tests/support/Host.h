#pragma once
// A context prepared as a host prepares it, for the tests of the framework's run: the test genotype,
// its evaluator, the trace suppressed and the host's values declared before initialize.
#include <cstdint>
#include <memory>
#include <string>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

#include "support/Counter.h"

namespace testsupport {

// The counter (unless the configuration is to give the genotype) draws over the whole raw range, so
// that its number is the generator's raw draw.
struct Host {
  explicit Host(std::uint32_t populationSize = 5, std::uint32_t generations = 2, bool withCounter = true) {
    state->useTrace(nullptr);
    if (withCounter) {
      state->useGenotype(std::make_shared<Counter>(0, vendil::rawDrawMax));
    }
    state->useEvaluator(evaluator);
    state->registry()->declare("population.size", populationSize);
    state->registry()->declare("term.maxgen", generations);
  }
  bool initialize() { return state->initialize(1, nullptr); }
  bool initialize(const std::string& configuration) { return state->initialize(configuration); }

  vendil::StateP state = std::make_shared<vendil::State>();
  std::shared_ptr<CounterEval<>> evaluator = std::make_shared<CounterEval<>>();
};

// The top of a configuration file around the given sections.
inline std::string configuration(const std::string& sections) {
  return "<?xml version=\"1.0\"?>\n<Vendil>\n" + sections + "\n</Vendil>\n";
}

}  // namespace testsupport

#include <vendil/algorithms/Algorithm.h>

#include <ostream>

#include <vendil/framework/Format.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

namespace {

void traceMember(std::ostream& trace, std::size_t position, const Individual& individual) {
  trace << "deme[" << position << "]: " << formatNumber(individual.fitness->value) << std::endl;
}

}  // namespace

bool Algorithm::advancePopulation(const StateP& state) {
  bool allAdvanced = true;
  // Every deme advances even after one has failed.
  for (const DemeP& deme : *state->population()) {
    allAdvanced = advanceDeme(state, deme) && allAdvanced;
  }
  return allAdvanced;
}

bool Algorithm::initialize(const StateP&) { return true; }

void Algorithm::declareParameters(const StateP&) {}

void Algorithm::spareHook() {}

void Algorithm::evaluate(const IndividualP& individual) {
  individual->fitness = evaluator->evaluate(individual);
  ++evaluations;
}

void Algorithm::traceDeme(std::ostream* trace, const Deme& deme) {
  if (!trace) {
    return;
  }
  for (std::size_t k = 0; k < deme.size(); ++k) {
    traceMember(*trace, k, *deme[k]);
  }
}

void Algorithm::evaluateDeme(const StateP& state, const Deme& deme) {
  std::ostream* trace = state->trace();
  for (std::size_t k = 0; k < deme.size(); ++k) {
    evaluate(deme[k]);
    if (trace) {
      traceMember(*trace, k, *deme[k]);
    }
  }
}

}  // namespace vendil

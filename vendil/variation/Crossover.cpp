#include <vendil/variation/Crossover.h>

#include <string>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace vendil {

namespace {

const char* const choiceKey = "crossover.operators";

}  // namespace

void Crossover::declareParameters(const StateP& state) {
  state->registry()->declare(choiceKey, std::string());
}

bool Crossover::initialize(const StateP& state) {
  state_ = state.get();
  for (const std::vector<CrossoverOpP>& list : operators) {
    for (const CrossoverOpP& op : list) {
      op->state = state_;
    }
  }
  // Hosts that drive the manager themselves may never have declared the key: it used to declare none.
  const Registry& registry = *state->registry();
  const std::string text = registry.isDeclared(choiceKey) ? registry.get<std::string>(choiceKey) : "";
  return choice_.read(choiceKey, text, operatorNames(operators), state->errors());
}

// Only genotype 0 is crossed; other genotypes are carried along unchanged.
bool Crossover::mate(const IndividualP& parent1, const IndividualP& parent2, const IndividualP& child) {
  if (operators.empty() || operators[0].empty()) {
    return false;  // no genotype's operators have been handed over yet
  }
  if (child->fitness) {
    child->fitness->invalidate();
  }
  if (!choice_.active()) {
    operators[0][0]->mate((*parent1)[0], (*parent2)[0], (*child)[0]);
    return true;
  }
  if (const auto chosen = choice_.choose(*state_->randomizer())) {
    operators[0][*chosen]->mate((*parent1)[0], (*parent2)[0], (*child)[0]);
  } else {
    (*child)[0] = (*parent1)[0]->copy();
  }
  return true;
}

}  // namespace vendil

#include <vendil/variation/Crossover.h>

#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace vendil {

void Crossover::declareParameters(const StateP&) {}

bool Crossover::initialize(const StateP& state) {
  for (const std::vector<CrossoverOpP>& list : operators) {
    for (const CrossoverOpP& op : list) {
      op->state = state.get();
    }
  }
  return true;
}

// Only genotype 0 is crossed, always by the first operator of its kind; other genotypes are
// carried along unchanged.
bool Crossover::mate(const IndividualP& parent1, const IndividualP& parent2, const IndividualP& child) {
  if (operators.empty() || operators[0].empty()) {
    return false;  // no genotype's operators have been handed over yet
  }
  if (child->fitness) {
    child->fitness->invalidate();
  }
  operators[0][0]->mate((*parent1)[0], (*parent2)[0], (*child)[0]);
  return true;
}

}  // namespace vendil

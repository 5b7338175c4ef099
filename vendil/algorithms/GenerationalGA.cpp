/*
 * Replaces a deme each generation with copies of its elite and with children of tournament
 * winners. advanceDeme ranks the old deme, breeds and mutates the children while that deme is
 * untouched, evaluates them in one batch and only then fills the places, elite first. initialize
 * must come before it, to set tournamentSize and elitism, and every member needs a fitness,
 * because ranking and tournaments compare them; runStandalone sees to that with evaluateDeme.
 */
#include <vendil/algorithms/GenerationalGA.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include <vendil/framework/Format.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/SelectionOperator.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>

namespace vendil {

GenerationalGA::GenerationalGA() : randomSelector_(std::make_shared<SelRandomOp>()) {
  name = "GenerationalGA";
}

void GenerationalGA::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".tsize", std::uint32_t(3));
  registry.declare(name + ".elitism", std::uint32_t(1));
}

bool GenerationalGA::initialize(const StateP& state) {
  randomSelector_->initialize(state);
  const Registry& registry = *state->registry();
  tournamentSize = registry.get<std::uint32_t>(name + ".tsize");
  elitism = registry.get<std::uint32_t>(name + ".elitism");
  if (tournamentSize < 1) {
    state->errors() << "Error: " << name << ".tsize must be at least 1, not 0" << std::endl;
    return false;
  }
  const std::uint32_t demeSize = registry.get<std::uint32_t>("population.size");
  if (elitism > demeSize) {
    state->errors() << "Error: " << name << ".elitism must be at most population.size " << demeSize
                    << ", not " << elitism << std::endl;
    return false;
  }
  return true;
}

IndividualP GenerationalGA::tournament(const Deme& deme) const {
  IndividualP best = randomSelector_->select(deme);
  // A tournamentSize of 1 skips the loop and makes the parent a plain random draw; 3 draws two
  // rivals more.
  for (std::uint32_t i = 1; i < tournamentSize; ++i) {
    const IndividualP drawn = randomSelector_->select(deme);
    if (drawn->fitness->outranks(best->fitness)) {
      best = drawn;
    }
  }
  return best;
}

bool GenerationalGA::advanceDeme(const StateP& state, const DemeP& deme) {
  const std::size_t n = deme->size();
  // initialize checks elitism against population.size, not against this deme, so it is capped
  // here; an elite of n leaves no room for children.
  const std::size_t elite = std::min<std::size_t>(elitism, n);
  ranked_.assign(deme->begin(), deme->end());
  // Stable, so that of equally good individuals the one at the lower position is kept.
  std::stable_sort(ranked_.begin(), ranked_.end(), [](const IndividualP& a, const IndividualP& b) {
    return a->fitness->outranks(b->fitness);
  });

  // Parents are drawn from the old deme only; the draws do not depend on the children's fitness.
  children_.clear();
  while (elite + children_.size() < n) {
    const IndividualP first = tournament(*deme);
    const IndividualP second = tournament(*deme);
    // The parents stay in the deme and may be drawn again, so mate is given a clone to work on.
    children_.push_back(first->clone());
    crossover->mate(first, second, children_.back());
    // With 10 places and an elite of 1, four pairs make 8 children and the fifth pair adds only
    // its first, for 9.
    if (elite + children_.size() < n) {
      children_.push_back(second->clone());
      crossover->mate(second, first, children_.back());
    }
  }
  mutation->mutate(children_);
  // Comes after mutation, so that the fitness belongs to the child as it will stand in the deme.
  evaluateAll(children_);

  for (std::size_t j = 0; j < elite; ++j) {
    // A ranked individual may still stand at a later place, so a clone goes in rather than the
    // same individual twice.
    deme->replace(static_cast<std::uint32_t>(j), ranked_[j]->clone());
  }
  for (std::size_t j = elite; j < n; ++j) {
    // Children are numbered from 0 but placed after the elite: with an elite of 2, place 5 takes
    // child 3.
    deme->replace(static_cast<std::uint32_t>(j), children_[j - elite]);
  }
  // Lets go of the old individuals now instead of holding them until the next generation.
  ranked_.clear();
  traceDeme(state->trace(), *deme);
  return true;
}

bool GenerationalGA::runStandalone(const StateP& state) {
  if (state->population()->empty()) {
    return false;
  }
  const DemeP& deme = state->population()->front();
  evaluateDeme(state, *deme);
  const std::uint32_t generations = state->registry()->get<std::uint32_t>("term.maxgen");
  for (std::uint32_t g = 0; g < generations; ++g) {
    advanceDeme(state, deme);
  }
  state->hallOfFame()->operate(state);
  return true;
}

}  // namespace vendil

#include <vendil/algorithms/RouletteWheel.h>

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include <vendil/population/SelectionOperator.h>
#include <vendil/framework/Format.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

RouletteWheel::RouletteWheel()
    : wheelSelector(std::make_shared<SelFitnessProportionalOp>()),
      randomSelector(std::make_shared<SelRandomOp>()),
      bestSelector(std::make_shared<SelBestOp>()) {
  name = "RouletteWheel";
}

void RouletteWheel::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".ngen", std::uint32_t(10));
  registry.declare(name + ".indmutprob", 0.3);
  registry.declare(name + ".crxprob", 0.5);
  registry.declare(name + ".selpressure", 2.0);
}

bool RouletteWheel::initialize(const StateP& state) {
  wheelSelector->initialize(state);
  randomSelector->initialize(state);
  bestSelector->initialize(state);
  const Registry& registry = *state->registry();
  generationCount = registry.get<std::uint32_t>(name + ".ngen");
  mutationProbability = registry.get<double>(name + ".indmutprob");
  crossoverProbability = registry.get<double>(name + ".crxprob");
  selectionPressure = registry.get<double>(name + ".selpressure");
  // A pressure of 1 or less is refused by the wheel, which then keeps its own.
  wheelSelector->setSelectionPressure(selectionPressure);
  if (!Mutation::probabilityUsable(*state, name + ".indmutprob", mutationProbability)) {
    return false;
  }
  // The pair count is a count: a negative share (or not a number) has no meaning.
  if (!(crossoverProbability >= 0.0)) {
    state->errors() << "Error: " << name << ".crxprob must be at least 0, not "
              << formatNumber(crossoverProbability) << std::endl;
    state->registry()->markRefused(name + ".crxprob");
    return false;
  }
  return true;
}

// One wheel over the current deme; an individual chosen k times becomes k independent
// individuals. The first choice takes the individual itself and only the later ones are copies:
// no variation has touched the deme yet, so the copies equal their original, and the individuals'
// first choices (most of the places) cost neither an allocation nor a copy.
void RouletteWheel::spinWheel(Deme& deme) {
  const std::size_t n = deme.size();
  wheelSelector->selectSeveral(deme, static_cast<std::uint32_t>(n), chosen_);
  // Each individual's old place is read before any is moved to its new one.
  taken_.assign(n, false);
  for (const IndividualP& individual : chosen_) {
    taken_[individual->index] = true;
  }
  // The individuals left out go first, so that the copies are made in the memory they just gave
  // back, which is still at hand, rather than wherever the allocator kept older memory.
  for (std::uint32_t k = 0; k < n; ++k) {
    if (!taken_[k]) {
      deme[k].reset();
    }
  }
  try {
    for (IndividualP& individual : chosen_) {
      const std::uint32_t from = individual->index;
      if (taken_[from]) {
        taken_[from] = false;  // its first choice: the individual itself
      } else {
        individual = individual->clone();
      }
    }
  } catch (...) {
    // Out of memory: the places left empty take the choices for them, some an individual that
    // stands elsewhere too, so that whoever goes on with the deme finds no place without one.
    for (std::uint32_t k = 0; k < n; ++k) {
      if (!deme[k]) {
        deme[k] = chosen_[k];
      }
    }
    throw;
  }
  for (std::uint32_t j = 0; j < n; ++j) {
    deme.replace(j, std::move(chosen_[j]));
  }
}

bool RouletteWheel::advanceDeme(const StateP& state, const DemeP& deme) {
  std::ostream* trace = state->trace();
  const std::size_t n = deme->size();

  spinWheel(*deme);
  if (trace) {
    *trace << "Selected:\n";
    for (const IndividualP& individual : *deme) {
      *trace << formatNumber(individual->fitness->value) << '\n';
    }
  }

  // The children of every pair are evaluated together once all pairs are crossed: the draws do not
  // depend on their fitness, and the trace shows the pairs afterwards just as they were.
  const auto pairs = static_cast<std::uint32_t>(static_cast<double>(n) * crossoverProbability / 2);
  crossings_.clear();
  waiting_.clear();
  for (std::uint32_t pair = 0; pair < pairs; ++pair) {
    crossPair(*deme, trace != nullptr);
  }
  evaluateAll(waiting_);
  traceCrossings(trace, crossings_);
  // The parents are let go now rather than with the next generation's pairs: they are no longer
  // in the deme, and a large deme's worth of them would stay held through the rest of the run.
  crossings_.clear();

  mutation->mutate(*deme);
  waiting_.clear();
  for (const IndividualP& individual : *deme) {
    if (!individual->fitness->isValid()) {
      waiting_.push_back(individual);
    }
  }
  evaluateAll(waiting_);
  traceDeme(trace, *deme);
  return true;
}

// Both children come from the same two parents, in the same order, and take the parents' places;
// when one individual was drawn twice, the second child ends up in its place. A child may be a
// parent of a later pair. Only a traced run keeps the pair, to show it once the children are scored.
void RouletteWheel::crossPair(Deme& deme, bool traced) {
  const IndividualP first = randomSelector->select(deme);
  const IndividualP second = randomSelector->select(deme);
  const IndividualP child1 = first->clone();
  const IndividualP child2 = second->clone();
  crossover->mate(first, second, child1);
  crossover->mate(first, second, child2);
  deme.replace(first->index, child1);
  deme.replace(second->index, child2);
  if (traced) {
    crossings_.push_back({first, second, child1, child2});
  }
  waiting_.push_back(child1);
  waiting_.push_back(child2);
}

void RouletteWheel::traceCrossings(std::ostream* trace, const std::vector<Crossing>& crossings) {
  if (!trace) {
    return;
  }
  for (const Crossing& crossing : crossings) {
    *trace << "Roditelji: " << formatNumber(crossing.first->fitness->value) << ", "
           << formatNumber(crossing.second->fitness->value) << '\n';
    *trace << "Djeca: " << formatNumber(crossing.child1->fitness->value) << ", "
           << formatNumber(crossing.child2->fitness->value) << '\n';
  }
}

bool RouletteWheel::runStandalone(const StateP& state) {
  if (state->population()->empty()) {
    return false;
  }
  const DemeP& deme = state->population()->front();
  evaluateDeme(state, *deme);
  for (std::uint32_t g = 0; g < generationCount; ++g) {
    advanceDeme(state, deme);
  }
  state->hallOfFame()->operate(state);
  return true;
}

}  // namespace vendil

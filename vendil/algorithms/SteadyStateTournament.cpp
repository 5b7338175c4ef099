#include <vendil/algorithms/SteadyStateTournament.h>

#include <algorithm>
#include <iostream>
#include <memory>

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
#include <vendil/population/StatCalc.h>

namespace vendil {

SteadyStateTournament::SteadyStateTournament() {
  name = "SteadyStateTournament";
  selectionOperators.push_back(std::make_shared<SelRandomOp>());
  selectionOperators.push_back(std::make_shared<SelWorstOp>());
}

void SteadyStateTournament::declareParameters(const StateP& state) {
  state->registry()->declare(name + ".tsize", std::make_shared<std::uint32_t>(3), ParamUnsigned);
}

bool SteadyStateTournament::initialize(const StateP& state) {
  selectionOperators[0]->initialize(state);
  selectionOperators[1]->initialize(state);
  tournamentSize = state->registry()->get<std::uint32_t>(name + ".tsize");
  // Two members must remain as parents once the worst is taken out.
  if (tournamentSize < 3) {
    std::cerr << "Error: " << name << ".tsize must be at least 3, not " << tournamentSize << std::endl;
    return false;
  }
  return true;
}

bool SteadyStateTournament::advanceDeme(const StateP& state, const DemeP& deme) {
  for (std::size_t step = 0; step < deme->size(); ++step) {
    holdTournament(state, deme);
  }
  traceDeme(state->trace(), *deme);
  return true;
}

// The worst of the drawn members is overwritten in place by a child of the first two members left,
// so the next tournament already sees it.
void SteadyStateTournament::holdTournament(const StateP& state, const DemeP& deme) {
  std::ostream* trace = state->trace();
  if (trace) {
    *trace << "Jedinke odabrane za krizanje: " << std::endl;
  }
  tournament_.clear();
  for (std::uint32_t i = 0; i < tournamentSize; ++i) {
    tournament_.push_back(selectionOperators[0]->select(*deme));
    if (trace) {
      *trace << '\t' << formatNumber(tournament_.back()->fitness->value) << std::endl;
    }
  }
  const IndividualP worst = selectionOperators[1]->select(tournament_);
  if (trace) {
    *trace << "Najgora od odabranih: " << formatNumber(worst->fitness->value) << std::endl;
  }
  // Only the first entry goes: a worst member drawn twice can still be a parent of itself.
  tournament_.erase(std::find(tournament_.begin(), tournament_.end(), worst));
  crossover->mate(tournament_[0], tournament_[1], worst);
  mutationPool_.assign(1, worst);
  mutation->mutate(mutationPool_);
  evaluate(worst);
  if (trace) {
    *trace << "Nova: " << formatNumber(worst->fitness->value) << std::endl;
  }
}

bool SteadyStateTournament::runStandalone(const StateP& state) {
  if (state->population()->empty()) {
    return false;
  }
  const DemeP& deme = state->population()->front();
  evaluateDeme(state, *deme);
  // The algorithm has no generation count of its own; it takes the run's.
  const Registry& registry = *state->registry();
  const std::uint32_t generations =
      registry.isDeclared("term.maxgen") ? registry.get<std::uint32_t>("term.maxgen") : 0;
  for (std::uint32_t g = 0; g < generations; ++g) {
    advanceDeme(state, deme);
  }
  state->hallOfFame()->operate(state);
  state->statistics()->operate(state);
  return true;
}

}  // namespace vendil

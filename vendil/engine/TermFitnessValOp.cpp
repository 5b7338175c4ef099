#include <vendil/engine/TermFitnessValOp.h>

#include <cmath>
#include <memory>
#include <ostream>

#include <vendil/framework/Format.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>

namespace vendil {

void TermFitnessValOp::declareParameters(const StateP& state) {
  state->registry()->declare("term.fitnessval", double(0.0));
}

bool TermFitnessValOp::initialize(const StateP& state) {
  target_ = state->registry()->get<double>("term.fitnessval");
  return state->registry()->isAssigned("term.fitnessval");
}

// The hall of fame has taken in the generation before the termination operators run.
bool TermFitnessValOp::operate(const StateP& state) {
  const std::vector<IndividualP>& members = state->hallOfFame()->members();
  if (members.empty() || !members[0] || std::isnan(members[0]->fitness->value)) {
    return true;
  }
  const FitnessP& best = members[0]->fitness;
  // The target as a fitness of the same kind: reached when it does not outrank the best.
  FitnessP target = best->copy();
  target->value = target_;
  if (!target->outranks(best)) {
    state->requestStop();
    if (std::ostream* report = state->report()) {
      *report << "Run stopped after generation " << state->generation() << ": term.fitnessval "
              << formatNumber(target_) << " reached (best " << formatNumber(best->value) << ")" << std::endl;
    }
  }
  return true;
}

}  // namespace vendil

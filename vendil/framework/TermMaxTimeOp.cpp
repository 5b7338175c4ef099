/*
 * Ends a run by wall time: initialize keeps the limit from the registry, and operate compares it
 * with the elapsed seconds, so initialize has to run first.
 */
#include <vendil/framework/TermMaxTimeOp.h>

#include <memory>
#include <ostream>

#include <vendil/framework/Format.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

namespace vendil {

void TermMaxTimeOp::declareParameters(const StateP& state) {
  state->registry()->declare("term.maxtime", double(0.0));
}

bool TermMaxTimeOp::initialize(const StateP& state) {
  limit_ = state->registry()->get<double>("term.maxtime");
  // The default limit of 0 would count as reached at the first operate, so an unassigned limit
  // answers false.
  return state->registry()->isAssigned("term.maxtime");
}

bool TermMaxTimeOp::operate(const StateP& state) {
  const double elapsed = state->elapsedSeconds();
  if (elapsed >= limit_) {
    state->requestStop();
    if (std::ostream* report = state->report()) {
      *report << "Run stopped after generation " << state->generation() << ": term.maxtime "
              << formatNumber(limit_) << " s reached (" << formatNumber(elapsed) << " s)" << std::endl;
    }
  }
  return true;
}

}  // namespace vendil

#include <vendil/framework/TermMaxGenOp.h>

#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

namespace vendil {

void TermMaxGenOp::declareParameters(const StateP& state) {
  state->registry()->declare("term.maxgen", std::uint32_t(10));
}

bool TermMaxGenOp::initialize(const StateP& state) {
  lastGeneration_ = state->registry()->get<std::uint32_t>("term.maxgen");
  // Only a value from the configuration makes the operator ask to be active; the context still
  // falls back on it when no operator asked.
  return state->registry()->isAssigned("term.maxgen");
}

bool TermMaxGenOp::operate(const StateP& state) {
  if (state->generation() >= lastGeneration_) {
    state->requestStop();
  }
  return true;
}

}  // namespace vendil

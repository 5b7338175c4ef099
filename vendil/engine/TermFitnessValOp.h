#pragma once
#include <vendil/framework/Operator.h>

namespace vendil {

/// Stops the run once the best individual found reaches "term.fitnessval" in the direction of its
/// fitness kind (at least the value for a maximised fitness, at most for a minimised one), and says
/// so in one line of the report.
class TermFitnessValOp : public Operator {
 public:
  bool operate(const StateP& state) override;
  /// True only when "term.fitnessval" was assigned.
  bool initialize(const StateP& state) override;
  void declareParameters(const StateP& state) override;

 private:
  double target_ = 0.0;
};

}  // namespace vendil

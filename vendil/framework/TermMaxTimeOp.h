#pragma once
#include <vendil/framework/Operator.h>

namespace vendil {

/// Stops the run once "term.maxtime" seconds of wall time have passed since it began (a resumed
/// run counts the time before its checkpoint), and says so in one line of the report.
class TermMaxTimeOp : public Operator {
 public:
  bool operate(const StateP& state) override;
  /// True only when "term.maxtime" was assigned.
  bool initialize(const StateP& state) override;
  void declareParameters(const StateP& state) override;

 private:
  double limit_ = 0.0;
};

}  // namespace vendil

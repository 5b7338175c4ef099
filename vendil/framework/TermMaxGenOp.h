#pragma once
#include <cstdint>

#include <vendil/framework/Operator.h>

namespace vendil {

/// Stops the run once "term.maxgen" generations are complete.
class TermMaxGenOp : public Operator {
 public:
  /// Requests the stop once the generation reaches "term.maxgen".
  bool operate(const StateP& state) override;
  /// True only when a configuration file assigned "term.maxgen".
  bool initialize(const StateP& state) override;
  /// Declares "term.maxgen" (default 10).
  void declareParameters(const StateP& state) override;

 private:
  std::uint32_t lastGeneration_ = 0;
};

}  // namespace vendil

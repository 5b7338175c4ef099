#pragma once
/// @file
/// An evaluation that scores many individuals in one call, for hosts whose every call has its cost
/// (another language's interpreter, a process, a device).
#include <vector>

#include <vendil/framework/Operator.h>

namespace vendil {

/// An evaluation that scores a whole batch in one call. The algorithms hand it every batch they
/// evaluate together (the initial population, the roulette wheel's children of a generation and
/// its mutated individuals); the steady-state tournament scores one child at a time, so its batches
/// hold one individual. A batch is scored on the calling thread, whatever "evaluation.threads" says.
class BatchEvaluateOp : public EvaluateOp {
 public:
  /// One new fitness per individual, in the batch's order; the individuals stay as they are.
  virtual std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch) = 0;
  /// evaluateBatch's answer, checked: throws std::length_error naming both counts when it does not
  /// hold one fitness per individual.
  std::vector<FitnessP> checkedBatch(const std::vector<IndividualP>& batch);
  /// A batch of one.
  FitnessP evaluate(const IndividualP& individual) override;
};

}  // namespace vendil

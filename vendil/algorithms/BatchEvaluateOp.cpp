/*
 * Holds a batched evaluator to one answer per individual, and scores a single individual as a list
 * of one.
 */
#include <vendil/algorithms/BatchEvaluateOp.h>

#include <stdexcept>
#include <string>

namespace vendil {

std::vector<FitnessP> BatchEvaluateOp::checkedBatch(const std::vector<IndividualP>& batch) {
  std::vector<FitnessP> fitness = evaluateBatch(batch);
  if (fitness.size() != batch.size()) {
    throw std::length_error("the batched evaluator returned " + std::to_string(fitness.size()) +
                            " fitness values for " + std::to_string(batch.size()) + " individuals");
  }
  return fitness;
}

FitnessP BatchEvaluateOp::evaluate(const IndividualP& individual) {
  // front() relies on the count check: an empty answer throws before it is reached.
  return checkedBatch({individual}).front();
}

}  // namespace vendil

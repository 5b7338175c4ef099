#pragma once
// The problem of this project: place queens on a chessboard, one per column, the permutation giving
// each column's row, so that no two share a diagonal.
#include <vendil/framework/Operator.h>

namespace queens {

class QueensEval : public vendil::EvaluateOp {
 public:
  // The number of pairs of queens on a common diagonal, to be minimised.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;
};

}  // namespace queens

/*
 * Supplies the defaults that let an operator or evaluator override only what it needs: initialize
 * agrees, evaluateInPlace declines, threadCopy gives none.
 */
#include <vendil/framework/Operator.h>

namespace vendil {

bool Operator::initialize(const StateP&) { return true; }

void Operator::declareParameters(const StateP&) {}

void Operator::write(XmlElement&) {}

void EvaluateOp::declareParameters(const StateP&) {}

bool EvaluateOp::initialize(const StateP&) { return true; }

bool EvaluateOp::evaluateInPlace(Individual&) { return false; }

EvaluateOpP EvaluateOp::threadCopy() const { return nullptr; }

}  // namespace vendil

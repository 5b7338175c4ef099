#pragma once
// The built-in problems of the vendil runner, one evaluator for all of them.
#include <cstdint>
#include <string>

#include <vendil/framework/Operator.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>

namespace vendil {

// Scores genotype 0 by the problem named in the text parameter "problem"; when it is not given,
// the kind of genotype 0 chooses: onemax for BitString, sphere for Binary, regression for Tree.
class ProblemEval : public EvaluateOp {
 public:
  enum class Problem { OneMax, Sphere, Rastrigin, Regression };

  // Declares "problem" and "regression.points" (20: the sample points, spread evenly over -1 ... 1).
  void declareParameters(const StateP& state) override;
  // Fails with a message when the problem is unknown or does not fit genotype 0's kind.
  bool initialize(const StateP& state) override;
  FitnessP evaluate(const IndividualP& individual) override;
  // Regression binds the terminal shared by every tree of the genotype, so a copy for another
  // thread evaluates through terminals of its own.
  EvaluateOpP threadCopy() const override;

  Problem problem() const { return problem_; }

 private:
  Problem problem_ = Problem::OneMax;
  std::uint32_t points_ = 20;
  PrimitiveSetP sharedTerminals_;  // regression: the set of genotype 0's trees
  PrimitiveSetP ownTerminals_;     // a thread copy's terminals; empty in the original
};

// The target of the regression problem: x^4 + x^3 + x^2 + x.
double regressionTarget(double x);

}  // namespace vendil

#pragma once
// The built-in problems of the vendil runner, one evaluator for all of them.
#include <string>

#include <vendil/framework/Operator.h>

namespace vendil {

// Scores genotype 0 by the problem named in the text parameter "problem"; when it is not given,
// the kind of genotype 0 chooses: onemax for BitString, sphere for Binary, regression for Tree.
class ProblemEval : public EvaluateOp {
 public:
  enum class Problem { OneMax, Sphere, Rastrigin, Regression };

  void declareParameters(const StateP& state) override;
  // Fails with a message when the problem is unknown or does not fit genotype 0's kind.
  bool initialize(const StateP& state) override;
  FitnessP evaluate(const IndividualP& individual) override;

  Problem problem() const { return problem_; }

 private:
  Problem problem_ = Problem::OneMax;
};

// The target of the regression problem: x^4 + x^3 + x^2 + x.
double regressionTarget(double x);

}  // namespace vendil

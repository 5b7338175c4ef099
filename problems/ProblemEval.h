#pragma once
// The problems of the vendil runner by name, and the one evaluator that scores by the chosen one.
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/KindTable.h>
#include <vendil/framework/Operator.h>

namespace vendil {

// A problem of the runner: scores genotype 0, which must be of one genotype kind.
class Problem : public EvaluateOp {
 public:
  // The genotype kind the problem scores.
  virtual std::string genotypeKind() const = 0;
};

// The runner's problems under the names the parameter "problem" takes: onemax, sphere, rastrigin and
// regression, then the problems of several objectives (MultiObjectiveProblems.h), in that order; a host adds its own before the run. The first problem listed for a
// genotype kind is that kind's default.
KindTable<Problem>& problemKinds();

// Scores genotype 0 by the problem named in the text parameter "problem"; when it is not given,
// the kind of genotype 0 chooses: onemax for BitString, sphere for Binary, regression for Tree.
class ProblemEval : public EvaluateOp {
 public:
  // Declares "problem" and the parameters of every problem in the table (the regression problem's
  // "regression.points": 20 sample points, spread evenly over -1 ... 1).
  void declareParameters(const StateP& state) override;
  // Fails with a message when the problem is unknown or does not fit genotype 0's kind.
  bool initialize(const StateP& state) override;
  FitnessP evaluate(const IndividualP& individual) override;
  // The chosen problem's copy for another thread, when it needs one.
  EvaluateOpP threadCopy() const override;

  // The chosen problem's name, once initialize succeeded.
  const std::string& problemName() const { return chosen_; }

 private:
  std::vector<std::shared_ptr<Problem>> problems_;  // one of each kind, in table order
  EvaluateOpP problem_;
  std::string chosen_;
};

// The target of the regression problem: x^4 + x^3 + x^2 + x.
double regressionTarget(double x);

}  // namespace vendil

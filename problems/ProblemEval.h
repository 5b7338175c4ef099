#pragma once
// The problems of the vendil runner by name, and the one evaluator that scores by the chosen one.
#include <memory>
#include <string>
#include <vector>

#include <vendil/algorithms/BatchEvaluateOp.h>
#include <vendil/framework/KindTable.h>
#include <vendil/framework/Operator.h>

namespace vendil {

class CommandProblem;

// A problem of the runner: scores genotype 0, which must be of a kind the problem scores.
class Problem : public EvaluateOp {
 public:
  // The genotype kind the problem scores, as messages name it.
  virtual std::string genotypeKind() const = 0;
  // Whether the problem scores genotypes of that kind; by default, of genotypeKind() alone.
  virtual bool scores(const std::string& kind) const { return kind == genotypeKind(); }
  // Whether the problem may be a kind's default, chosen without its name; by default it may.
  virtual bool choosableByDefault() const { return true; }
};

// A problem scored by one value, maximised or minimised: its score is written into the individual's
// own fitness when the individual alone holds one of the right kind, so that an evaluation allocates
// nothing.
class ValueProblem : public Problem {
 public:
  explicit ValueProblem(bool maximised) : maximised_(maximised) {}
  // The value of the individual's genotype 0.
  virtual double valueOf(Individual& individual) = 0;
  FitnessP evaluate(const IndividualP& individual) final;
  bool evaluateInPlace(Individual& individual) final;

 private:
  bool maximised_;
};

// The runner's problems under the names the parameter "problem" takes: onemax, sphere, rastrigin,
// regression, rosenbrock, ackley, griewank and schwefel, then the problems of several objectives
// (MultiObjectiveProblems.h), then command (CommandProblem.h), in that order; a host adds its own
// before the run. The first problem listed for a genotype kind is that kind's default. The
// real-vector problems (sphere, rastrigin, rosenbrock, ackley, griewank, schwefel) score a Binary or a
// FloatingPoint genotype of any dimension and are minimised; their optima are in
// docs/configuration-keys.md.
KindTable<Problem>& problemKinds();

// Scores genotype 0 by the problem named in the text parameter "problem"; when it is not given,
// the kind of genotype 0 chooses: onemax for BitString, sphere for Binary and FloatingPoint,
// regression for Tree.
class ProblemEval : public BatchEvaluateOp {
 public:
  // Declares "problem" and the parameters of every problem in the table (the regression problem's
  // "regression.points": 20 sample points, spread evenly over -1 ... 1).
  void declareParameters(const StateP& state) override;
  // Fails with a message when the problem is unknown or does not fit genotype 0's kind.
  bool initialize(const StateP& state) override;
  FitnessP evaluate(const IndividualP& individual) override;
  // In place when the chosen problem scores so.
  bool evaluateInPlace(Individual& individual) override;
  // Only the command problem is handed whole batches: one exchange with its program per batch.
  bool scoresInBatches() const override { return command_ != nullptr; }
  // The command's answers for the batch; the other problems score it one by one.
  std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch) override;
  // The chosen problem's copy for another thread, when it needs one.
  EvaluateOpP threadCopy() const override;

  // The chosen problem's name, once initialize succeeded.
  const std::string& problemName() const { return chosen_; }

 private:
  std::vector<std::shared_ptr<Problem>> problems_;  // one of each kind, in table order
  EvaluateOpP problem_;
  std::shared_ptr<CommandProblem> command_;  // the problem, when it is the command
  std::string chosen_;
};

// A fitness of the value, maximised or minimised.
FitnessP problemFitness(bool maximise, double value);

// The target of the regression problem: x^4 + x^3 + x^2 + x.
double regressionTarget(double x);

// The real-vector benchmark functions, each minimised; the problems of the same names score a
// genotype's real values with them.
double sphere(const std::vector<double>& x);     // sum of x^2; 0 at the origin
double rastrigin(const std::vector<double>& x);  // 10 n + sum of x^2 - 10 cos(2 pi x); 0 at the origin
double rosenbrock(
    const std::vector<double>& x);  // sum of 100 (x[i+1] - x[i]^2)^2 + (1 - x[i])^2; 0 at (1, ..., 1)
double ackley(const std::vector<double>& x);  // 0 at the origin
double griewank(const std::vector<double>&
                    x);  // 1 + sum of x^2 / 4000 - product of cos(x[i] / sqrt(i + 1)); 0 at the origin
double schwefel(
    const std::vector<double>& x);  // 418.9829 n - sum of x sin(sqrt|x|); about 0 at x[i] = 420.9687

}  // namespace vendil

#pragma once
/// @file
/// Interfaces of the per-generation operators and of fitness evaluation.
#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// Work done once after every generation: termination tests, the hall of fame, statistics.
class Operator {
 public:
  virtual ~Operator() = default;
  /// Does the operator's work after a generation; the result is not used by the context.
  virtual bool operate(const StateP& state) = 0;
  /// A termination operator that returns false is left out of the run's active operators.
  virtual bool initialize(const StateP& state);
  /// Declares the operator's parameters with their defaults; the base declares none.
  virtual void declareParameters(const StateP& state);
  /// Makes the handle hold an element describing the operator; by default leaves it untouched.
  virtual void write(XmlElement& element);
};

/// Turns an individual into a new fitness object; supplied by the application.
class EvaluateOp {
 public:
  virtual ~EvaluateOp() = default;
  /// A new fitness for the individual, which the evaluation does not change otherwise.
  virtual FitnessP evaluate(const IndividualP& individual) = 0;
  /// Scores the individual into the fitness object it already holds, the same score evaluate would
  /// give, when this evaluator can: true when it did, and evaluate is then not called. It saves the
  /// handing over of a fitness on every evaluation of a long run. The base cannot (false).
  virtual bool evaluateInPlace(Individual& individual);
  /// An initialised evaluator for another evaluation thread, working beside this one. Empty, the
  /// default, when this one keeps no state that an evaluation changes and can serve every thread.
  virtual EvaluateOpP threadCopy() const;
  /// Declares the evaluation's parameters with their defaults; the base declares none.
  virtual void declareParameters(const StateP& state);
  /// Reads the parameters once the configuration is read; false fails the context's initialize.
  virtual bool initialize(const StateP& state);
};

}  // namespace vendil

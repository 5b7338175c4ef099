#pragma once
/// @file
/// The interface through which the context declares, prepares and drives an algorithm.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class EvaluationPool;

/// The interface through which the context declares, prepares and drives an algorithm.
class Algorithm {
 public:
  Algorithm();
  virtual ~Algorithm();
  /// One generation of the algorithm on one deme.
  virtual bool advanceDeme(const StateP& state, const DemeP& deme) = 0;
  /// One generation on every deme, in order; true only if every deme's advance was.
  virtual bool advancePopulation(const StateP& state);
  /// The algorithm run by itself on the first deme (nothing in the framework calls it).
  virtual bool runStandalone(const StateP& state) = 0;
  /// Reads the parameters and prepares the selection operators; false fails the context's initialize.
  virtual bool initialize(const StateP& state);
  /// Declares the algorithm's parameters ("<name>.<part>") with their defaults.
  virtual void declareParameters(const StateP& state);
  /// A free slot kept in the interface for an algorithm that needs a hook of its own; nothing calls it.
  virtual void spareHook();

  /// Stores a new fitness from the evaluator in the individual, and counts it. An exception from
  /// the evaluator reaches the caller; so does a null fitness, as std::logic_error.
  void evaluate(const IndividualP& individual);
  /// The fitness an evaluator gave; throws std::logic_error naming the fault when it is null.
  static FitnessP checkedFitness(FitnessP fitness);
  /// Evaluates every individual of the list (each one once), spread over the evaluation threads;
  /// what each gets does not depend on the number of threads. A BatchEvaluateOp gets the whole list
  /// in one call instead.
  void evaluateAll(const std::vector<IndividualP>& individuals);
  /// The number of threads evaluateAll uses, the calling one included; each extra thread gets the
  /// evaluator's thread copy, and lives until this is called again or the algorithm goes. Call
  /// once the evaluator is initialised. Throws std::system_error when the threads cannot start.
  void useEvaluationThreads(std::uint32_t threads);

  /// The name a configuration file chooses the algorithm by, and the prefix of its keys.
  std::string name;
  /// The selection operators the algorithm initialises with itself.
  std::vector<SelectionOperatorP> selectionOperators;
  /// The crossover manager, set by the context.
  CrossoverP crossover;
  /// The mutation manager, set by the context.
  MutationP mutation;
  /// The fitness evaluation, set by the context.
  EvaluateOpP evaluator;
  /// Evaluations made through evaluate; the context sets it to 0 when a run begins.
  std::uint64_t evaluations = 0;

 protected:
  /// Writes "deme[k]: value" for every position of the deme; nothing when the trace is off.
  static void traceDeme(std::ostream* trace, const Deme& deme);
  /// The start of a standalone run: evaluates the deme position by position, tracing each value.
  void evaluateDeme(const StateP& state, const Deme& deme);
  /// The generations of a standalone run of an algorithm without a count of its own: the run's
  /// "term.maxgen", or 0 when it is not declared.
  static std::uint32_t runGenerations(const StateP& state);

 private:
  /// The extra threads with their evaluators; null for one thread.
  std::unique_ptr<EvaluationPool> pool_;
};

}  // namespace vendil

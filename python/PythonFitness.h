#pragma once
// The evaluator that scores individuals by a Python callable, and the genomes as Python sees them.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

#include <vendil/algorithms/BatchEvaluateOp.h>
#include <vendil/population/FitnessMulti.h>

namespace vendil {

// The genome of one individual: a NumPy array for BitString (uint8 0/1), Binary (float64 decoded
// values) and FloatingPoint (float64 values), a list of the primitives' names in prefix order for
// Tree; a tuple of them when the individual carries several genotypes. Throws TypeError for a kind
// that has no Python form. Needs the GIL.
pybind11::object genomeOf(const Individual& individual);
// The genomes of several individuals as a batched fitness receives them: one row each in a 2-D array
// for BitString, Binary and FloatingPoint, a list for Tree; a tuple of them for several genotypes.
pybind11::object genomesOf(const std::vector<IndividualP>& individuals);

// What a Python fitness returns and how its answers become scores.
struct PythonScoring {
  // One goal: a single value per individual (FitnessMax or FitnessMin) ...
  bool maximize = true;
  // ... unless these are given: one objective per goal (FitnessMulti), in the fitness's order.
  std::vector<FitnessMulti::Goal> goals;
  // Whether the fitness scores a whole batch in one call.
  bool batched = false;
  // Whether the fitness answers (score, violation): the violation is the constraints' breach, 0 when
  // every one is kept, ranked by Deb's rules.
  bool constrained = false;
};

// Scores by fitness(genome) for each individual, or by fitness(batch) for a whole batch (genomesOf).
// Per individual the answer is a number, or a sequence of one number per objective; batched, a
// sequence of numbers, or a 2-D array with one row per individual and one column per objective. A
// constrained fitness answers (that, violation), batched (that, violations). The engine calls it
// without the GIL; it takes the GIL once per batch, and first lets Python's pending signals run
// (Ctrl-C raises KeyboardInterrupt there). An answer of the wrong shape raises TypeError or
// ValueError naming what came back; a Python exception passes through the engine to the caller as
// pybind11::error_already_set.
class PythonFitness : public BatchEvaluateOp {
 public:
  PythonFitness(pybind11::object fitness, PythonScoring scoring);
  ~PythonFitness() override;
  std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch) override;

 private:
  // The objectives of every individual, objectiveCount() per individual, and their violations.
  struct Answers {
    std::vector<double> objectives;
    std::vector<double> violations;
  };
  void scoreEach(const std::vector<IndividualP>& batch, Answers& answers);
  void scoreBatch(const std::vector<IndividualP>& batch, Answers& answers);
  // Appends one individual's objectives from its answer (without the violation).
  void readObjectives(pybind11::handle answer, std::vector<double>& objectives) const;
  // The objectives per individual: 1 for a single value.
  std::size_t objectiveCount() const { return scoring_.goals.empty() ? 1 : scoring_.goals.size(); }
  FitnessP scoreOf(const double* objectives, double violation) const;

  pybind11::object fitness_;
  PythonScoring scoring_;
};

}  // namespace vendil

#pragma once
// The evaluator that scores individuals by a Python callable, and the genomes as Python sees them.
#include <pybind11/pybind11.h>

#include <vector>

#include <vendil/algorithms/BatchEvaluateOp.h>

namespace vendil {

// The genome of one individual: a NumPy array for BitString (uint8 0/1) and Binary (float64 values),
// a list of the primitives' names in prefix order for Tree; a tuple of them when the individual
// carries several genotypes. Throws TypeError for a kind that has no Python form. Needs the GIL.
pybind11::object genomeOf(const Individual& individual);

// Scores by fitness(genome) -> float for each individual, or by fitness(batch) -> sequence of floats
// for a whole batch: a 2-D array with one row per individual for BitString and Binary, a list of
// genomes for Tree. The engine calls it without the GIL; it takes the GIL once per batch, and first
// lets Python's pending signals run (Ctrl-C raises KeyboardInterrupt there). A Python exception
// passes through the engine to the caller as pybind11::error_already_set.
class PythonFitness : public BatchEvaluateOp {
 public:
  PythonFitness(pybind11::object fitness, bool maximize, bool batched);
  ~PythonFitness() override;
  std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch) override;

 private:
  std::vector<double> scoreEach(const std::vector<IndividualP>& batch);
  std::vector<double> scoreBatch(const std::vector<IndividualP>& batch);

  pybind11::object fitness_;
  bool maximize_;
  bool batched_;
};

}  // namespace vendil

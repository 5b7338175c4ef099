#pragma once
/// @file
/// The crossover manager: crosses whole individuals with an operator of genotype index 0.
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/variation/OperatorChoice.h>

namespace vendil {

/// The crossover manager: crosses individuals with the operators of their genotypes.
class Crossover {
 public:
  /// Declares "crossover.operators" (empty: the first operator of genotype 0 crosses every time).
  void declareParameters(const StateP& state);
  /// Hands the context to every operator and reads "crossover.operators" against genotype 0's operators (see
  /// OperatorChoice); false after one line on standard error when it names them wrongly.
  bool initialize(const StateP& state);
  /// Invalidates child's fitness and rewrites its genotype 0 from the parents' with the first
  /// operator, or with the one "crossover.operators" chooses for this call; when it chooses none, child's
  /// genotype 0 becomes a copy of parent1's. True unless no operators were handed over.
  bool mate(const IndividualP& parent1, const IndividualP& parent2, const IndividualP& child);

  /// One list per genotype in use, in genotype-index order.
  std::vector<std::vector<CrossoverOpP>> operators;

 private:
  State* state_ = nullptr;
  OperatorChoice choice_;
};

}  // namespace vendil

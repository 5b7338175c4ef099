#pragma once
/// @file
/// The crossover manager: crosses whole individuals with the operator of genotype index 0.
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// The crossover manager: crosses individuals with the operators of their genotypes.
class Crossover {
 public:
  /// Declares nothing; kept for the component protocol.
  void declareParameters(const StateP& state);
  /// Hands the context to every operator; always true.
  bool initialize(const StateP& state);
  /// Invalidates child's fitness and rewrites its genotype 0 from the parents'; always true.
  bool mate(const IndividualP& parent1, const IndividualP& parent2, const IndividualP& child);

  /// One list per genotype in use, in genotype-index order.
  std::vector<std::vector<CrossoverOpP>> operators;
};

}  // namespace vendil

#pragma once
/// @file
/// Subtree crossover: the first parent with one subtree replaced by a subtree of the second.
#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// Subtree crossover: the first parent with one subtree replaced by a subtree of the second.
class TreeCrxSimple : public CrossoverOp {
 public:
  TreeCrxSimple() : CrossoverOp("simple") {}
  /// Draws a point in parent1, then one in parent2, until the graft fits the depth limit.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

}  // namespace vendil

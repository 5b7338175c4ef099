#pragma once
/// @file
/// Argument permutation: reorders the argument subtrees of one node at random.
#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// Argument permutation: reorders the argument subtrees of one node at random.
class TreeMutSimple : public MutationOp {
 public:
  TreeMutSimple() : MutationOp("simple") {}
  /// Draws the node, then the order in which its arguments are taken.
  bool mutate(const GenotypeP& genotype) override;
};

}  // namespace vendil

#pragma once
/// @file
/// The variation operators of the real-vector genotype. Every value they make lies within its
/// dimension's bounds: a value that passes a bound is reflected back inside by as much as it passed.
/// Every draw is a fraction in [0, 1) of the run's source (drawRawFraction).
#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// "sbx", simulated binary crossover with distribution index FloatingPoint.etac: per dimension,
/// with chance 1/2 the child takes one of the two values spread about the parents' mean (the larger
/// the index, the closer to the parents), otherwise parent1's value. Draws per dimension: whether
/// to cross; then, for parents that differ, the spread and which of the two values.
class FloatingPointCrxSbx : public CrossoverOp {
 public:
  FloatingPointCrxSbx() : CrossoverOp("sbx") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// "blx", blend crossover BLX-alpha with alpha FloatingPoint.alpha: per dimension, one draw places the
/// child's value uniformly on the parents' interval widened by alpha times its width on each side.
class FloatingPointCrxBlend : public CrossoverOp {
 public:
  FloatingPointCrxBlend() : CrossoverOp("blx") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// "gaussian": each gene, with the per-gene chance (geneChance), moves by a normal deviate whose
/// standard deviation is FloatingPoint.sigma times its dimension's range. Draws per gene: whether to
/// change it; then two for the deviate.
class FloatingPointMutGaussian : public MutationOp {
 public:
  FloatingPointMutGaussian() : MutationOp("gaussian") {}
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

/// "polynomial": each gene, with the per-gene chance (geneChance), moves by the polynomial
/// distribution of index FloatingPoint.etam, scaled to its distance from either bound so that it
/// never leaves them. Draws per gene: whether to change it; then one for the step.
class FloatingPointMutPolynomial : public MutationOp {
 public:
  FloatingPointMutPolynomial() : MutationOp("polynomial") {}
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

}  // namespace vendil

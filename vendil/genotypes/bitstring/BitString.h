#pragma once
/// @file
/// The bit-string genotype: a fixed number of bits, crossed at one cut and mutated one bit at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vendil/genotypes/BitVector.h>
#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// The bit-string genotype: a fixed number of bits. Crossover "onepoint" (the first, used when a
/// configuration chooses none), "twopoint" and "uniform"; mutation "simple" (the first) and "bitflip".
class BitString : public Genotype {
 public:
  /// A genotype of that many bits ("<name>.size" is declared with it).
  explicit BitString(std::uint32_t bitCount = 0);
  bool initialize(const StateP& state) override;
  GenotypeP copy() const override;
  std::vector<CrossoverOpP> crossoverOperators() override;
  std::vector<MutationOpP> mutationOperators() override;
  /// Declares "<name>.size" with this genotype's size, or 10 when the size is still 0.
  void declareParameters(const StateP& state) override;
  std::uint64_t estimateBytes(const StateP& state, std::string* setting) const override;
  /// Element "BitString": attribute "size", text of 0s and 1s in position order.
  void write(XmlElement& element) const override;
  /// Reads that element back when its size is this genotype's size.
  bool read(const XmlElement& element) override;
  /// The bits of a drawn position (a cut, a flipped bit): beyond 15, the simple generator's draws
  /// leave positions that never change.
  std::int32_t codeBits() const override;

  /// Position 0 first; read and written as a std::vector<bool>, and worked by the word.
  BitVector bits;
  /// "<name>.size": the number of bits.
  std::uint32_t size;
};

/// "onepoint": child bits before the cut from one parent and the rest from the other; draws the cut,
/// then the side.
class BitStringCrsOnePoint : public CrossoverOp {
 public:
  BitStringCrsOnePoint() : CrossoverOp("onepoint") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// "twopoint": the child takes parent2's bits from the first cut up to the second and parent1's
/// elsewhere; draws two cut positions, which are taken in ascending order.
class BitStringCrsTwoPoint : public CrossoverOp {
 public:
  BitStringCrsTwoPoint() : CrossoverOp("twopoint") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// "uniform": each bit of the child from either parent with equal chance, one draw per bit.
class BitStringCrsUniform : public CrossoverOp {
 public:
  BitStringCrsUniform() : CrossoverOp("uniform") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// "simple": flips one bit drawn at random.
class BitStringMutSimple : public MutationOp {
 public:
  BitStringMutSimple() : MutationOp("simple") {}
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

/// "bitflip": flips each bit with the per-gene chance (geneChance), one draw in [0, 1) per bit.
class BitStringMutBitFlip : public MutationOp {
 public:
  BitStringMutBitFlip() : MutationOp("bitflip") {}
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

}  // namespace vendil

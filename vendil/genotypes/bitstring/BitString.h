#pragma once
/// @file
/// The bit-string genotype: a fixed number of bits, crossed at one cut and mutated one bit at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vendil/genotypes/BitVector.h>
#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// The bit-string genotype: a fixed number of bits, crossed at one cut and mutated one bit at a time.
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

/// Child bits before the cut from one parent and the rest from the other; draws the cut, then the side.
class BitStringCrsOnePoint : public CrossoverOp {
 public:
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// Flips one bit drawn at random.
class BitStringMutSimple : public MutationOp {
 public:
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

}  // namespace vendil

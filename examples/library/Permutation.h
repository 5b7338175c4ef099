#pragma once
// A genotype of this project: an ordering of the numbers 0 to size - 1, crossed by order crossover
// and mutated by swapping two positions.
#include <cstdint>
#include <vector>

#include <vendil/genotypes/Genotype.h>

namespace queens {

class Permutation : public vendil::Genotype {
 public:
  Permutation();
  // Declares "Permutation.size" (default 8), which the configuration file may set.
  void declareParameters(const vendil::StateP& state) override;
  // Reads the size and shuffles the numbers with the context's random-number source.
  bool initialize(const vendil::StateP& state) override;
  vendil::GenotypeP copy() const override;
  std::vector<vendil::CrossoverOpP> crossoverOperators() override;
  std::vector<vendil::MutationOpP> mutationOperators() override;
  // Element "Permutation" with the numbers as text, separated by blanks.
  void write(vendil::XmlElement& element) const override;

  std::vector<std::uint32_t> order;
};

// The child keeps a run of the first parent's positions and takes the other numbers in the second
// parent's order.
class PermutationCrxOrder : public vendil::CrossoverOp {
 public:
  bool mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
            const vendil::GenotypeP& child) override;
};

// Swaps the numbers at two positions.
class PermutationMutSwap : public vendil::MutationOp {
 public:
  bool mutate(const vendil::GenotypeP& genotype) override;
};

}  // namespace queens

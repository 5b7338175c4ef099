#pragma once
// One candidate solution: its genotypes, in genotype-index order, and its fitness.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

class Individual : public std::vector<GenotypeP> {
 public:
  // Copies and initialises every genotype in use by the context; always true.
  bool initialize(const StateP& state);
  // An independent copy (genotypes and fitness copied); its index is not set. Needs a fitness.
  IndividualP clone() const;
  void write(XmlElement& element) const;

  FitnessP fitness;
  std::uint32_t index = 0;  // position in the deme; set whenever the individual is placed in one
};

}  // namespace vendil

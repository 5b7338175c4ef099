#pragma once
/// @file
/// One candidate solution: its genotypes, in genotype-index order, and its fitness.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// One candidate solution: its genotypes, in genotype-index order, and its fitness.
class Individual : public std::vector<GenotypeP> {
 public:
  /// Copies and initialises every genotype in use by the context; always true.
  bool initialize(const StateP& state);
  /// An independent copy (genotypes and fitness copied); its index is not set. Needs a fitness.
  IndividualP clone() const;
  /// Makes the handle an "Individual" element holding the fitness's and the genotypes' elements.
  void write(XmlElement& element) const;
  /// The element of write made of the fitness's and the genotypes' exact elements.
  void writeExact(XmlElement& element) const;
  /// Restores the fitness and the genotypes from an element that write or writeExact made, each
  /// genotype read by the one at its position (so a clone of an individual of the same run reads
  /// any individual of that run). False, with nothing changed, when the element does not fit.
  bool read(const XmlElement& element);

  /// The individual's score, set by evaluation.
  FitnessP fitness;
  std::uint32_t index = 0;  ///< position in the deme; set whenever the individual is placed in one
};

}  // namespace vendil

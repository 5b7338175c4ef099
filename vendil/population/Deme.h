#pragma once
/// @file
/// A sub-population: the individuals an algorithm advances one generation at a time.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// One deme: an ordered list of individuals that evolve together.
class Deme : public std::vector<IndividualP> {
 public:
  /// Builds nominalSize individuals, each with its index equal to its position; always true.
  bool initialize(const StateP& state);
  /// Puts the individual at the position (setting its index); always true.
  bool replace(std::uint32_t position, IndividualP individual);
  /// Makes the handle a "Deme" element holding every individual's element.
  void write(XmlElement& element) const;

  /// The number of individuals initialize builds.
  std::uint32_t nominalSize = 0;
};

}  // namespace vendil

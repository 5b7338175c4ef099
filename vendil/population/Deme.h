#pragma once
// A sub-population: the individuals an algorithm advances one generation at a time.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

class Deme : public std::vector<IndividualP> {
 public:
  // Builds nominalSize individuals, each with its index equal to its position; always true.
  bool initialize(const StateP& state);
  // Puts the individual at the position (setting its index); always true.
  bool replace(std::uint32_t position, IndividualP individual);
  void write(XmlElement& element) const;

  std::uint32_t nominalSize = 0;
};

}  // namespace vendil

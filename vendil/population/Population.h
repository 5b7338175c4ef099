#pragma once
// The population: the list of demes, sized by "population.demes" and "population.size".
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

class Population : public std::vector<DemeP> {
 public:
  void declareParameters(const StateP& state);
  bool initialize(const StateP& state);
  // Writes the first deme only, under a "Population" element whose size is always "1".
  void write(XmlElement& element) const;

  std::uint32_t demeCount = 0;
  std::uint32_t demeSize = 0;
};

}  // namespace vendil

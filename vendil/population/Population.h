#pragma once
/// @file
/// The population: the list of demes, sized by "population.demes" and "population.size".
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// The population: an ordered list of demes.
class Population : public std::vector<DemeP> {
 public:
  /// Declares "population.size" (individuals per deme, default 10) and "population.demes" (default 1).
  void declareParameters(const StateP& state);
  /// Reads the two parameters and builds the demes; false, with a line on standard error, when either is
  /// unusable.
  bool initialize(const StateP& state);
  /// Writes the first deme only, under a "Population" element whose size is always "1".
  void write(XmlElement& element) const;

  /// The number of demes.
  std::uint32_t demeCount = 0;
  /// Individuals per deme.
  std::uint32_t demeSize = 0;
};

}  // namespace vendil

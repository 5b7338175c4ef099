#pragma once
/// @file
/// The real-vector genotype: doubles between real bounds per dimension, written and read back exactly.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// A vector of doubles, each between its dimension's bounds. Crossover "sbx" (the first, used when a
/// configuration chooses none) and "blx"; mutation "gaussian" (the first) and "polynomial".
class FloatingPoint : public Genotype {
 public:
  /// What every copy of one genotype shares: the bounds and the operators' settings, read once by
  /// initialize.
  struct Settings {
    std::vector<double> lower;   ///< "<name>.lbound", one per dimension
    std::vector<double> upper;   ///< "<name>.ubound", one per dimension
    double sigma = 0.1;          ///< "<name>.sigma": Gaussian step as a share of the range
    double mutationEta = 20.0;   ///< "<name>.etam": polynomial mutation's distribution index
    double crossoverEta = 15.0;  ///< "<name>.etac": SBX's distribution index
    double alpha = 0.5;          ///< "<name>.alpha": BLX's share of the parents' distance
    /// Width of dimension i.
    double range(std::size_t i) const { return upper[i] - lower[i]; }
    /// The value brought into dimension i's bounds by reflection at the bound it passed.
    double reflect(std::size_t i, double value) const;
  };

  FloatingPoint();
  /// Reads the parameters and draws every value uniformly between its bounds, one draw in [0, 1)
  /// of the run's source per dimension, in order. False, with one line on standard error, for
  /// parameters that admit no vector.
  bool initialize(const StateP& state) override;
  GenotypeP copy() const override;
  /// "sbx", then "blx".
  std::vector<CrossoverOpP> crossoverOperators() override;
  /// "gaussian", then "polynomial".
  std::vector<MutationOpP> mutationOperators() override;
  /// Declares "<name>.dimension" 1, ".lbound" "0" and ".ubound" "10" (texts: one real for every
  /// dimension, or one per dimension separated by blanks), ".sigma" 0.1, ".etam" 20, ".etac" 15
  /// and ".alpha" 0.5.
  void declareParameters(const StateP& state) override;
  std::uint64_t estimateBytes(const StateP& state, std::string* setting) const override;
  /// Element "FloatingPoint": attribute "size" (the dimension), text of tab-led values in six
  /// significant digits.
  void write(XmlElement& element) const override;
  /// The same with every value in the fewest digits that read back to the very same double.
  void writeExact(XmlElement& element) const override;
  /// Reads either element back when it has this genotype's dimension and every value lies within
  /// its bounds.
  bool read(const XmlElement& element) override;

  /// The values, one per dimension.
  std::vector<double> values;
  /// The bounds and operator settings, shared by every copy; null before initialize.
  std::shared_ptr<const Settings> settings;

 private:
  /// Settings from the registry; null after one line on standard error when they are unusable.
  std::shared_ptr<const Settings> readSettings(const StateP& state) const;
};

}  // namespace vendil

#pragma once
/// @file
/// Reports the largest, smallest and mean fitness of the population and its standard deviation.
#include <vector>

#include <vendil/framework/GenerationReport.h>
#include <vendil/framework/Operator.h>

namespace vendil {

/// The end-of-run statistics: the largest, smallest and mean fitness and the deviation, reported once.
/// Scores of several objectives get one line per objective instead, and one on the hall of fame's
/// front with its hypervolume.
class StatCalc : public Operator {
 public:
  bool operate(const StateP& state) override;
  /// Whether the population's scores have several objectives (FitnessMulti).
  static bool holdsObjectives(const Population& population);
  /// Every individual's fitness value, deme after deme.
  static std::vector<double> valuesOf(const Population& population);
  /// What operate does, for these fitness values instead of the population's: island 0 describes
  /// every island's individuals.
  void describeValues(const StateP& state, std::vector<double> values);

  /// The figures of one deme, for the context's per-generation observers; a deme without members
  /// gives zeros. Scores of several objectives add each objective's figures, the deme's front and its
  /// hypervolume against the reference point (not a number when it is empty).
  static DemeStatistics describe(const Deme& deme, const std::vector<double>& reference = {});

  /// The point against which a front's hypervolume is measured, in the objectives' own terms; empty
  /// when the run gave none. The algorithm that reads it from the configuration sets it.
  std::vector<double> reference;

  /// The fitness values of the last operate.
  const std::vector<double>& values() const { return values_; }
  /// The mean of each operate.
  const std::vector<double>& meanHistory() const { return meanHistory_; }
  /// The standard deviation of each operate.
  const std::vector<double>& deviationHistory() const { return deviationHistory_; }
  /// The largest value of each operate.
  const std::vector<double>& maxHistory() const { return maxHistory_; }
  /// The smallest value of each operate.
  const std::vector<double>& minHistory() const { return minHistory_; }

  /// The four histories in full, so that a resumed run reports on from where its checkpoint was.
  void writeHistory(XmlElement& element) const;
  /// Restores the histories from writeHistory's element; false, with nothing changed, for any other.
  bool readHistory(const XmlElement& element);

 private:
  void describeObjectives(const StateP& state);

  std::vector<double> values_;
  std::vector<double> meanHistory_;
  std::vector<double> deviationHistory_;
  std::vector<double> maxHistory_;
  std::vector<double> minHistory_;
};

}  // namespace vendil

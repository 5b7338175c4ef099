#pragma once
/// @file
/// NSGA-II: a generation makes as many children as the deme holds, and the best of parents and
/// children together survive, by non-dominated front and then by crowding distance.
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/algorithms/Algorithm.h>

namespace vendil {

class FitnessMulti;

/// NSGA-II for scores of several objectives (FitnessMulti); constraint violations rank by Deb's rules.
class NSGA2 : public Algorithm {
 public:
  NSGA2();
  bool advanceDeme(const StateP& state, const DemeP& deme) override;
  bool runStandalone(const StateP& state) override;
  bool initialize(const StateP& state) override;
  /// Declares "<name>.reference": the point, one number per objective separated by blanks, against which
  /// the statistics measure a front's hypervolume; empty (the default) measures none.
  void declareParameters(const StateP& state) override;

 private:
  /// False, after one line and a request to stop, when the deme's scores do not suit the algorithm.
  bool scoresFit(const StateP& state, const Deme& deme) const;
  /// Each member's front and crowding distance, for the tournaments.
  void rankMembers(const Deme& deme);
  /// The better of two members drawn at random: lower front, then larger crowding distance, then the
  /// first drawn.
  const IndividualP& tournament(const Deme& deme);
  /// The deme becomes the best of itself and the children: whole fronts while they fit, then the
  /// most spread of the front that does not.
  void survive(Deme& deme, const std::vector<IndividualP>& children);

  RandomizerP randomizer_;
  std::vector<std::size_t> front_;  ///< each member's front, 0 the best
  std::vector<double> crowding_;    ///< each member's crowding distance within its front
  std::vector<IndividualP> children_;
};

}  // namespace vendil

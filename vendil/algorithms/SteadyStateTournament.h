#pragma once
// The default algorithm: per step, a tournament's worst member is overwritten by a child of two others.
#include <cstdint>
#include <vector>

#include <vendil/algorithms/Algorithm.h>

namespace vendil {

class SteadyStateTournament : public Algorithm {
 public:
  SteadyStateTournament();
  bool advanceDeme(const StateP& state, const DemeP& deme) override;
  bool runStandalone(const StateP& state) override;
  bool initialize(const StateP& state) override;
  void declareParameters(const StateP& state) override;

  std::uint32_t tournamentSize = 3;

 private:
  void holdTournament(const StateP& state, const DemeP& deme);

  // Reused from step to step, so that a step allocates nothing.
  std::vector<IndividualP> tournament_;
  std::vector<IndividualP> mutationPool_;
};

}  // namespace vendil

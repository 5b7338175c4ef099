#pragma once
/// @file
/// The default algorithm: per step, a tournament's worst member is overwritten by a child of two others.
#include <cstdint>
#include <vector>

#include <vendil/algorithms/Algorithm.h>
#include <vendil/framework/TraceText.h>

namespace vendil {

/// The default algorithm: per step, a tournament's worst member is overwritten by a child of two others.
class SteadyStateTournament : public Algorithm {
 public:
  SteadyStateTournament();
  bool advanceDeme(const StateP& state, const DemeP& deme) override;
  bool runStandalone(const StateP& state) override;
  bool initialize(const StateP& state) override;
  void declareParameters(const StateP& state) override;

  /// "<name>.tsize": members of each tournament.
  std::uint32_t tournamentSize = 3;

 private:
  void holdTournament(const StateP& state, const Deme& deme);

  RandomizerP randomizer_;
  /// The drawn members' places in the deme; sized once at initialize, so that a step allocates nothing.
  std::vector<const IndividualP*> tournament_;
  TraceText traceText_;  // the trace of one step, put together before it is written
};

}  // namespace vendil

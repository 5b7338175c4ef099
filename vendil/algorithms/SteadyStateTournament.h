#pragma once
/// @file
/// The default algorithm: per step, a tournament's worst member is overwritten by a child of two others.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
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
  /// Fills ranks_ from the deme's scores, and values_ when the run is traced; false, with both
  /// unusable, when one score has no key.
  bool rankDeme(const Deme& deme, bool traced);
  /// The fitness value of the member at the place, as the trace shows it.
  double valueAt(const Deme& deme, std::size_t place) const;
  /// Writes traceText_ to the stream and empties it.
  void writeTrace(std::ostream& trace);

  RandomizerP randomizer_;
  /// The drawn members' places in the deme; sized once at initialize, so that a step allocates nothing.
  std::vector<std::size_t> tournament_;
  /// The deme's scores as rank keys, by place, while ranked_ holds: a step compares the drawn members
  /// here instead of going to each member's individual and score, which at large populations lie
  /// far apart in memory. Only the step's child changes a score, and its key is taken at once.
  std::vector<double> ranks_;
  /// The deme's fitness values, by place, beside the ranks in a traced run: the trace shows each
  /// drawn member's value, which is then read here rather than from the member's score.
  std::vector<double> values_;
  bool ranked_ = false;
  TraceText traceText_;  // the trace of the steps not yet written
};

}  // namespace vendil

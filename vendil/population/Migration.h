#pragma once
/// @file
/// Migration between demes: every few generations each deme sends copies of its best individuals
/// to the next deme of a ring, where they replace the worst. With islands the ring runs through
/// the demes of every process in rank order, so that a process's last deme sends to the next
/// process's first.
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Migration between demes (and islands) along a ring: copies of each deme's best replace the next deme's
/// worst.
class Migration {
 public:
  /// "migration.interval" (0: never), "migration.size" (1) and "migration.topology" ("ring").
  void declareParameters(const StateP& state);
  /// Reads the keys; false, with one line on standard error, when they do not fit the population.
  bool initialize(const StateP& state);
  /// True when the generation just finished is followed by a migration.
  bool isDue(std::uint32_t generation) const;
  /// Sends, receives and replaces on every deme of the context's population.
  void migrate(State& state);

  /// "migration.interval": generations between migrations (0: never).
  std::uint32_t interval = 0;
  /// "migration.size": how many individuals each deme sends.
  std::uint32_t size = 1;

 private:
  /// Copies of the deme's best, best first.
  std::vector<IndividualP> emigrantsOf(const Deme& deme) const;
  /// The worst of the deme, worst first, give way to the arrivals.
  void settle(Deme& deme, const std::vector<IndividualP>& arrivals) const;
  /// The last deme's emigrants go to the next island; the previous island's arrive.
  std::vector<IndividualP> passToNextIsland(State& state, const std::vector<IndividualP>& emigrants) const;
};

}  // namespace vendil

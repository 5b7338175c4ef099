#pragma once
/// @file
/// A run's milestone file: the hall of fame and the population, rewritten as the run goes on.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendil/framework/Forward.h>

namespace vendil {

/// The milestone file of one run: written every "milestone.interval" generations (0 for none) and at
/// the end of the run, once a configuration assigns "milestone.filename"; a failed write costs the
/// run nothing but a warning.
class Milestones {
 public:
  /// Declares "milestone.interval" and "milestone.filename".
  static void declareParameters(Registry& registry);
  /// Reads the two settings; false, after one line, when the file would replace the configuration file.
  bool readSettings(const Registry& registry, const std::string& configurationPath, std::ostream& errors);
  /// A seed the host drew for the run; every milestone then begins with `<Seed value="S"/>`.
  void recordDrawnSeed(std::uint32_t seed) { drawnSeed_ = seed; }

  /// Whether the run writes milestones at all.
  bool on() const { return on_; }
  /// Whether a milestone is due after the generation.
  bool dueAfter(std::uint32_t generation) const {
    return on_ && interval_ > 0 && generation % interval_ == 0;
  }
  /// Clears the counts of writes for a new run.
  void beginRun() { writes_ = failedWrites_ = 0; }
  /// Writes the state's hall of fame and population; the first failure of a run is told in one line.
  void write(const State& state, std::ostream& errors);
  /// At the end of a run: one line counting the failed writes, if any failed.
  void tellFailures(std::ostream& errors) const;
  /// Writes of the current (or last) run that failed; the file keeps the last one written.
  std::uint32_t failedWrites() const { return failedWrites_; }

 private:
  bool on_ = false;
  std::string fileName_;
  std::uint32_t interval_ = 0;
  std::uint32_t writes_ = 0;
  std::uint32_t failedWrites_ = 0;
  std::optional<std::uint32_t> drawnSeed_;
};

}  // namespace vendil

#pragma once
/// @file
/// What the context tells its observers after each generation: where the run stands and how every
/// deme's fitness is spread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vendil {

/// The spread of one objective over a deme, for scores of several objectives. Best and worst follow
/// the objective's goal.
struct ObjectiveStatistics {
  double best = 0.0;       ///< the best value
  double worst = 0.0;      ///< the worst value
  double mean = 0.0;       ///< the mean value
  double deviation = 0.0;  ///< the sample deviation
};

/// The fitness values of one deme. Best and worst follow the fitness kind's direction; the deviation
/// is the sample deviation, as the end-of-run statistics compute it (not-a-number for one member).
struct DemeStatistics {
  /// Individuals in the deme.
  std::size_t size = 0;
  /// The best fitness value.
  double best = 0.0;
  /// The worst fitness value.
  double worst = 0.0;
  /// The mean fitness value.
  double mean = 0.0;
  /// The standard deviation of the fitness values.
  double deviation = 0.0;
  /// For scores of several objectives: one entry per objective; empty for a single value.
  std::vector<ObjectiveStatistics> objectives;
  /// For scores of several objectives: the objective vectors of the deme's non-dominated members.
  std::vector<std::vector<double>> front;
  /// The hypervolume of that front against the run's reference point; not a number without one.
  double hypervolume = 0.0;
};

/// What an observer receives after the initial evaluation and after every generation.
struct GenerationReport {
  /// 0 for the evaluated initial population, then 1, 2, ... after each generation.
  std::uint32_t generation = 0;
  /// Evaluations made since the run began, the initial population's included.
  std::uint64_t evaluations = 0;
  /// Wall-clock seconds since the run began.
  double seconds = 0.0;
  /// One entry per deme, in the population's order.
  std::vector<DemeStatistics> demes;
};

/// Called on the thread that runs the evolution; it may call State::requestStop.
using GenerationObserver = std::function<void(const GenerationReport&)>;

}  // namespace vendil

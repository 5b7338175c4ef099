#pragma once
/// @file
/// The end of a run: the best of run and the statistics, gathered over the islands of a run of several.
#include <vendil/framework/Forward.h>

namespace vendil {

/// Whether the state's run is one island of several.
bool joinedToIslands(const State& state);

/// Brings every island's best (or front) into island 0's hall of fame; every island takes part, also one
/// stopped before its first generation.
void gatherBestOfIslands(State& state);
/// Writes the statistics of the population to the report; island 0 of several reports the figures
/// over every island, the others their own (scores of several objectives: each island its own).
void reportStatistics(const StateP& state);
/// Writes "Best of run:" and the hall of fame to the report, if there is one.
void reportBestOfRun(const State& state);

}  // namespace vendil

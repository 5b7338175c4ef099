#pragma once
/// @file
/// Orders among scores of several objectives: non-dominated fronts, crowding distance, and the
/// hypervolume a front dominates.
#include <cstddef>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class FitnessMulti;

/// Positions into a list of scores.
using Front = std::vector<std::size_t>;

/// The individuals' scores of several objectives, in order; null for one scored otherwise.
std::vector<const FitnessMulti*> scoresOf(const std::vector<IndividualP>& individuals);

/// The scores' non-dominated fronts, best first (fast non-dominated sorting): front 0 holds the
/// scores no other dominates, front 1 those only front 0 dominates, and so on. Each front lists its
/// positions in ascending order.
std::vector<Front> nonDominatedFronts(const std::vector<const FitnessMulti*>& scores);

/// The crowding distance of each member of the front, in the front's order: per objective, the gap
/// between the member's two neighbours divided by the front's range, summed; the members at either
/// end of any objective get infinity. Members with equal values keep their front order when sorted.
std::vector<double> crowdingDistances(const std::vector<const FitnessMulti*>& scores, const Front& front);

/// The members of the front that a truncation to count keeps: by crowding distance, largest first,
/// equal distances in the front's order. The result keeps the front's order.
Front mostSpread(const std::vector<const FitnessMulti*>& scores, const Front& front, std::size_t count);

/// The volume of the space that the points dominate and that dominates the reference point, every
/// coordinate to be minimised. Points not strictly better than the reference in every coordinate add
/// nothing. Exact, by slicing along the last coordinate; the points need not be non-dominated.
double hypervolume(std::vector<std::vector<double>> points, const std::vector<double>& reference);

/// The hypervolume of the feasible scores against the reference point, both in the objectives' own
/// terms (a maximised objective's reference lies below the values that count).
double hypervolumeOf(const std::vector<const FitnessMulti*>& scores, const std::vector<double>& reference);

}  // namespace vendil

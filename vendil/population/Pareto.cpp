/*
 * Ranks scores of several objectives and measures the space they cover. nonDominatedFronts splits
 * a list of scores into layers, crowdingDistances rates how widely one layer is spread, and
 * mostSpread uses those ratings to cut a layer down. A front holds positions, so it means
 * something only beside the list of scores it was made from. hypervolumeOf turns scores and
 * reference into coordinates to be minimised; hypervolume filters them and sliceVolume does the
 * recursive sum.
 */
#include <vendil/population/Pareto.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Individual.h>

namespace vendil {

namespace {

// The volume of the points in their first `dimensions` coordinates, each point already strictly
// better than the reference in all of them.
double sliceVolume(std::vector<std::vector<double>>& points, const std::vector<double>& reference,
                   std::size_t dimensions) {
  if (points.empty()) {
    return 0.0;
  }
  // Needs dimensions of at least 1, or the subtraction wraps round; hypervolume answers an empty
  // reference itself.
  const std::size_t last = dimensions - 1;
  if (dimensions == 1) {
    double least = points[0][0];
    for (const std::vector<double>& point : points) {
      least = std::min(least, point[0]);
    }
    return reference[0] - least;
  }
  std::sort(points.begin(), points.end(),
            [last](const std::vector<double>& a, const std::vector<double>& b) { return a[last] < b[last]; });
  // Between the i-th point's last coordinate and the next one's, the first i + 1 points dominate the
  // same region of the other coordinates.
  double volume = 0.0;
  std::vector<std::vector<double>> below;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // With the points (2, 1) and (1, 3) and the reference (4, 4), the first slab is 3 - 1 = 2
    // thick and 4 - 2 = 2 wide, the second 4 - 3 = 1 thick and 4 - 1 = 3 wide: 4 + 3 = 7.
    below.push_back(points[i]);
    const double top = i + 1 < points.size() ? points[i + 1][last] : reference[last];
    const double thickness = top - points[i][last];
    // Points that share their last coordinate give a slab of no thickness; they stay in below and
    // count in the next slab.
    if (thickness > 0.0) {
      std::vector<std::vector<double>> slice = below;
      volume += thickness * sliceVolume(slice, reference, last);
    }
  }
  return volume;
}

}  // namespace

std::vector<const FitnessMulti*> scoresOf(const std::vector<IndividualP>& individuals) {
  std::vector<const FitnessMulti*> scores;
  scores.reserve(individuals.size());
  for (const IndividualP& individual : individuals) {
    // The pointers are borrowed from the individuals, whose fitness objects must outlive the list.
    scores.push_back(dynamic_cast<const FitnessMulti*>(individual->fitness.get()));
  }
  return scores;
}

std::vector<Front> nonDominatedFronts(const std::vector<const FitnessMulti*>& scores) {
  const std::size_t count = scores.size();
  std::vector<Front> dominated(count);              // whom each one dominates
  std::vector<std::size_t> dominators(count, 0);  // how many dominate each one
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = a + 1; b < count; ++b) {
      // Each pair is met once and dominates is called through both pointers, so the list must hold
      // no null.
      if (scores[a]->dominates(*scores[b])) {
        dominated[a].push_back(b);
        ++dominators[b];
      } else if (scores[b]->dominates(*scores[a])) {
        dominated[b].push_back(a);
        ++dominators[a];
      }
    }
  }
  std::vector<Front> fronts;
  Front current;
  for (std::size_t a = 0; a < count; ++a) {
    if (dominators[a] == 0) {
      current.push_back(a);
    }
  }
  while (!current.empty()) {
    Front next;
    for (std::size_t a : current) {
      for (std::size_t b : dominated[a]) {
        // The count reaches 0 when the last of its dominators has been placed. If 0 dominates 1
        // and 2, and 1 dominates 2, the counts 0, 1, 2 give the fronts {0}, {1}, {2}.
        if (--dominators[b] == 0) {
          next.push_back(b);
        }
      }
    }
    // Positions arrive grouped by their dominators, so ascending order has to be restored.
    std::sort(next.begin(), next.end());
    fronts.push_back(std::move(current));
    current = std::move(next);
  }
  return fronts;
}

std::vector<double> crowdingDistances(const std::vector<const FitnessMulti*>& scores, const Front& front) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  std::vector<double> distances(front.size(), 0.0);
  if (front.empty()) {
    return distances;
  }
  std::vector<std::size_t> order(front.size());
  const std::size_t objectives = scores[front[0]]->objectives.size();
  for (std::size_t m = 0; m < objectives; ++m) {
    // Starting afresh for each objective makes ties fall back to the front's order, not to the
    // previous objective's.
    std::iota(order.begin(), order.end(), 0);
    const auto valueAt = [&](std::size_t k) { return scores[front[k]]->objectives[m]; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return valueAt(a) < valueAt(b); });
    // Set before the range is checked, so even an objective with equal values marks two ends.
    // Infinity survives whatever later objectives add.
    distances[order.front()] = distances[order.back()] = infinity;
    const double range = valueAt(order.back()) - valueAt(order.front());
    if (!(range > 0.0)) {
      continue;  // every member has the same value here: the objective spreads nobody
    }
    for (std::size_t k = 1; k + 1 < order.size(); ++k) {
      // For the values 1, 2, 5, 9 the range is 8: the 2 gets (5 - 1) / 8 = 0.5 and the 5 gets (9 -
      // 2) / 8 = 0.875.
      distances[order[k]] += (valueAt(order[k + 1]) - valueAt(order[k - 1])) / range;
    }
  }
  return distances;
}

Front mostSpread(const std::vector<const FitnessMulti*>& scores, const Front& front, std::size_t count) {
  if (count >= front.size()) {
    return front;
  }
  // Distances are taken once over the whole front and not renewed as members drop out.
  const std::vector<double> distances = crowdingDistances(scores, front);
  std::vector<std::size_t> order(front.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return distances[a] > distances[b]; });
  order.resize(count);
  std::sort(order.begin(), order.end());
  Front kept;
  for (std::size_t k : order) {
    kept.push_back(front[k]);
  }
  return kept;
}

double hypervolume(std::vector<std::vector<double>> points, const std::vector<double>& reference) {
  const auto dominatesReference = [&](const std::vector<double>& point) {
    if (point.size() != reference.size()) {
      return false;
    }
    for (std::size_t i = 0; i < point.size(); ++i) {
      // Negated so that a coordinate that is not a number also disqualifies the point.
      if (!(point[i] < reference[i])) {
        return false;
      }
    }
    return true;
  };
  points.erase(std::remove_if(points.begin(), points.end(), [&](const auto& point) { return !dominatesReference(point); }),
               points.end());
  return reference.empty() ? 0.0 : sliceVolume(points, reference, reference.size());
}

double hypervolumeOf(const std::vector<const FitnessMulti*>& scores, const std::vector<double>& reference) {
  if (scores.empty()) {
    return 0.0;
  }
  std::vector<std::vector<double>> points;
  for (const FitnessMulti* score : scores) {
    if (score->violation == 0.0) {
      points.push_back(score->minimisedObjectives());
    }
  }
  // The reference point turned the way the points were.
  FitnessMulti turned(reference, scores.front()->goals);
  // The first score's goals serve for the reference too, so a reference of another length cannot
  // be matched to them and yields 0.
  if (reference.size() != turned.goals.size()) {
    return 0.0;
  }
  return hypervolume(std::move(points), turned.minimisedObjectives());
}

}  // namespace vendil

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Pareto.h>

using namespace vendil;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Scores of two minimised objectives, with the pointers the sorting takes.
struct Scores {
  explicit Scores(const std::vector<std::vector<double>>& points) {
    for (const std::vector<double>& point : points) {
      owned.emplace_back(point, std::vector<FitnessMulti::Goal>(point.size(), FitnessMulti::Goal::Minimise));
    }
    for (const FitnessMulti& score : owned) {
      pointers.push_back(&score);
    }
  }
  std::vector<FitnessMulti> owned;
  std::vector<const FitnessMulti*> pointers;
};

}  // namespace

// Three mutually non-dominated points and a twin of one of them, then a point only they dominate, then
// one that point dominates too; an infeasible point comes last whatever its objectives.
TEST(Pareto, SortsIntoFrontsBestFirst) {
  Scores scores({{1, 5}, {2, 3}, {4, 1}, {3, 4}, {5, 5}, {2, 3}, {0, 0}});
  scores.owned[6].violation = 1;
  const std::vector<Front> expected = {{0, 1, 2, 5}, {3}, {4}, {6}};
  EXPECT_EQ(nonDominatedFronts(scores.pointers), expected);
  EXPECT_TRUE(nonDominatedFronts({}).empty());
}

TEST(Pareto, CrowdingGivesTheEndsInfinityAndSumsTheNormalisedGaps) {
  Scores scores({{1, 5}, {2, 3}, {4, 1}, {3, 2}});
  const std::vector<double> distances = crowdingDistances(scores.pointers, {0, 1, 2, 3});
  // Objective 1 in order 1, 2, 3, 4 (range 3); objective 2 in order 1, 2, 3, 5 (range 4).
  const std::vector<double> expected = {infinity, (3.0 - 1.0) / 3 + (5.0 - 2.0) / 4, infinity,
                                        (4.0 - 2.0) / 3 + (3.0 - 1.0) / 4};
  EXPECT_EQ(distances, expected);
  // One value everywhere spreads nobody in that objective.
  Scores flat({{1, 7}, {2, 7}, {3, 7}});
  EXPECT_EQ(crowdingDistances(flat.pointers, {0, 1, 2}), (std::vector<double>{infinity, 2.0 / 2, infinity}));
}

TEST(Pareto, TruncationKeepsTheMostSpreadInFrontOrder) {
  Scores scores({{1, 5}, {2, 3}, {4, 1}, {3, 2}, {2.5, 2.5}});
  // Distances: the ends infinite, then {2, 3} 1.125, {3, 2} 0.875 and {2.5, 2.5} 0.583: the last goes first.
  EXPECT_EQ(mostSpread(scores.pointers, {0, 1, 2, 3, 4}, 4), (Front{0, 1, 2, 3}));
  EXPECT_EQ(mostSpread(scores.pointers, {0, 1, 2, 3, 4}, 2), (Front{0, 2}));
  EXPECT_EQ(mostSpread(scores.pointers, {4, 1}, 5), (Front{4, 1}));
}

TEST(Pareto, HypervolumeIsExact) {
  struct Case {
    std::vector<std::vector<double>> points;
    std::vector<double> reference;
    double volume;
  };
  const Case table[] = {
      {{{1, 4}, {2, 2}, {4, 1}}, {5, 5}, 11},
      {{{1, 4}, {2, 2}, {4, 1}, {3, 3}, {6, 0}, {2, 5}}, {5, 5}, 11},  // dominated and outside add nothing
      {{}, {1, 1}, 0},
      {{{0, 0, 0}}, {1, 2, 3}, 6},
      {{{0, 0, 1}, {1, 1, 0}}, {2, 2, 2}, 5},
      {{{0.5}}, {2}, 1.5},
  };
  for (const Case& c : table) {
    EXPECT_DOUBLE_EQ(hypervolume(c.points, c.reference), c.volume);
  }
}

TEST(Pareto, HypervolumeOfScoresTurnsMaximisedObjectivesAndLeavesOutInfeasibleOnes) {
  using Goal = FitnessMulti::Goal;
  const std::vector<Goal> goals = {Goal::Minimise, Goal::Maximise};
  FitnessMulti a({1, 4}, goals);
  FitnessMulti b({3, 2}, goals);
  FitnessMulti broken({0, 9}, goals);
  broken.violation = 0.5;
  // Against (5, 0): a covers 4 x 4, b covers 2 x 2 inside it.
  EXPECT_DOUBLE_EQ(hypervolumeOf({&a, &b, &broken}, {5, 0}), 16);
  EXPECT_EQ(hypervolumeOf({&a}, {5, 0, 1}), 0) << "a reference of another dimension measures nothing";
}

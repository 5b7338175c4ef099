/*
 * Pins down how scores with several objectives are compared, written and read. A table of pairs
 * checks that outranking looks at feasibility first and at dominance second; the XML tests send
 * one score through a rounded and an exact form and back, and feed in malformed elements. The
 * cases build their scores through one helper, which sets the constraint violation after
 * construction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/XmlRoundTrip.h"
#include <vendil/population/FitnessMulti.h>
#include <vendil/xml/xmlparser.h>

using namespace vendil;

namespace {

using Goal = FitnessMulti::Goal;
constexpr Goal minimise = Goal::Minimise;
constexpr Goal maximise = Goal::Maximise;

// A violation of 0 means feasible, so cases that are not about constraints can leave it out.
std::shared_ptr<FitnessMulti> scoreOf(std::vector<double> objectives, std::vector<Goal> goals, double violation = 0) {
  auto score = std::make_shared<FitnessMulti>(std::move(objectives), std::move(goals));
  score->violation = violation;
  return score;
}

}  // namespace

TEST(FitnessMulti, OutranksWhenItDominatesFeasibilityFirst) {
  struct Case {
    std::vector<double> left;
    double leftViolation;
    std::vector<double> right;
    double rightViolation;
    std::vector<Goal> goals;
    bool leftDominates;
  };
  // The pair {2, 3} and {1, 4} under minimise, maximise appears both ways round: 1 is below 2 and
  // 4 is above 3, so {1, 4} wins in both objectives.
  const Case table[] = {
      {{1, 2}, 0, {2, 3}, 0, {minimise, minimise}, true},
      {{1, 3}, 0, {1, 3}, 0, {minimise, minimise}, false},  // equal: neither
      {{1, 3}, 0, {1, 4}, 0, {minimise, minimise}, true},   // equal in one, better in the other
      {{1, 4}, 0, {2, 3}, 0, {minimise, minimise}, false},  // each better somewhere
      {{2, 3}, 0, {1, 4}, 0, {minimise, maximise}, false},
      {{1, 4}, 0, {2, 3}, 0, {minimise, maximise}, true},
      {{5, 5}, 0, {1, 1}, 0.1, {minimise, minimise}, true},  // feasible beats infeasible
      {{1, 1}, 0.1, {5, 5}, 0, {minimise, minimise}, false},
      {{5, 5}, 0.1, {1, 1}, 0.2, {minimise, minimise}, true},  // the smaller violation wins
      {{1, 1}, 0.2, {1, 1}, 0.2, {minimise, minimise}, false},
      {{1, 2, 3}, 0, {1, 2}, 0, {minimise, minimise, minimise}, false},  // no common measure
  };
  for (const Case& c : table) {
    const auto left = scoreOf(c.left, c.goals, c.leftViolation);
    // The goals are cut to the number of right's objectives. In the last row right has 2
    // objectives and gets 2 of the 3 goals, so the two scores differ in dimension; in the other
    // rows the copy is whole. A row must not give right more objectives than goals, or the range
    // would run past the end.
    const std::vector<Goal> rightGoals(c.goals.begin(), c.goals.begin() + static_cast<long>(c.right.size()));
    const auto right = scoreOf(c.right, rightGoals, c.rightViolation);
    EXPECT_EQ(left->outranks(right), c.leftDominates) << testsupport::writtenBy(*left, &Fitness::write) << " vs "
                                                      << testsupport::writtenBy(*right, &Fitness::write);
  }
  EXPECT_EQ(scoreOf({4, 1}, {minimise, minimise})->value, 4) << "the first objective stands for the score";
}

TEST(FitnessMulti, WritesEveryObjectiveWithItsGoalAndReadsTheExactOneBack) {
  const auto score = scoreOf({1.0 / 3.0, -2, 1e300}, {minimise, maximise, minimise}, 0.25);
  EXPECT_EQ(testsupport::writtenBy(*score, &Fitness::write),
            "<FitnessMulti objectives=\"0.333333 -2 1e+300\" goals=\"min max min\" violation=\"0.25\"/>");
  XmlElement exact;
  score->writeExact(exact);
  const FitnessP read = readFitness(testsupport::reparsed(exact));
  // readFitness() returns the base class, so this check has to pass before the unchecked cast
  // below.
  ASSERT_NE(std::dynamic_pointer_cast<FitnessMulti>(read), nullptr);
  const auto& multi = static_cast<const FitnessMulti&>(*read);
  EXPECT_EQ(multi.objectives, score->objectives);
  EXPECT_EQ(multi.goals, score->goals);
  EXPECT_EQ(multi.violation, 0.25);
  EXPECT_EQ(multi.value, 1.0 / 3.0);
  EXPECT_EQ(testsupport::writtenBy(multi, &Fitness::writeExact), exact.toText(false));
  EXPECT_EQ(std::dynamic_pointer_cast<FitnessMulti>(score->copy())->objectives, score->objectives);
}

TEST(FitnessMulti, ReadRefusesWhatItDidNotWrite) {
  for (const char* text : {"<FitnessMulti objectives=\"1 2\" goals=\"min\"/>",
                           "<FitnessMulti objectives=\"1 x\" goals=\"min min\"/>",
                           "<FitnessMulti objectives=\"1 2\" goals=\"min most\"/>",
                           "<FitnessMulti objectives=\"\" goals=\"\"/>", "<FitnessMulti objectives=\"1\"/>",
                           "<FitnessMulti objectives=\"1\" goals=\"min\" violation=\"no\"/>",
                           "<FitnessMax objectives=\"1\" goals=\"min\"/>"}) {
    const auto score = scoreOf({7}, {minimise});
    EXPECT_FALSE(score->read(testsupport::elementOf(text))) << text;
    // A refused read leaves the old objectives in place, even for "1 x", where the first number is
    // readable and the second is not.
    EXPECT_EQ(score->objectives, std::vector<double>{7}) << text;
  }
}

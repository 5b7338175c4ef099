#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include <vendil/population/Population.h>
#include <vendil/algorithms/Algorithm.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/population/Individual.h>
#include <vendil/population/SelectionOperator.h>

using namespace vendil;
using namespace testsupport;

namespace {

std::size_t positionIn(const Deme& deme, const IndividualP& chosen) {
  for (std::size_t i = 0; i < deme.size(); ++i) {
    if (deme[i] == chosen) return i;
  }
  return deme.size();
}

struct Extremes {
  bool minimised;
  std::initializer_list<double> values;
  std::size_t best;
  std::size_t worst;
};

}  // namespace

TEST(Selection, BestAndWorstFollowTheFitnessClassAndBreakTiesByPosition) {
  const Extremes table[] = {
      {false, {3, 7, 7, 2}, 2, 3},  // equal best: the later wins
      {false, {3, 2, 7, 2}, 2, 1},  // equal worst: the earlier wins
      {true, {3, 7, 7, 2}, 3, 1},  {true, {3, 2, 7, 2}, 3, 2}, {false, {4}, 0, 0}, {false, {5, 5, 5}, 2, 0},
  };
  SelBestOp best;
  SelWorstOp worst;
  for (const Extremes& c : table) {
    DemeP deme = c.minimised ? demeOf<FitnessMin>(c.values) : demeOf<FitnessMax>(c.values);
    EXPECT_EQ(positionIn(*deme, best.select(*deme)), c.best) << "case " << &c - table;
    EXPECT_EQ(positionIn(*deme, worst.select(*deme)), c.worst) << "case " << &c - table;
  }
}

TEST(Selection, RandomDrawsOnePositionFromTheSourceItWasGiven) {
  auto first = scripted({2, 0}, {});
  StateP state = counterState(first);
  SelRandomOp random;
  ASSERT_TRUE(random.initialize(state));
  EXPECT_EQ(random.state, state.get());

  auto later = scripted({}, {});
  state->useRandomizer(later);
  DemeP deme = demeOf({1, 2, 3, 4});
  EXPECT_EQ(random.select(*deme), (*deme)[2]);
  EXPECT_EQ(random.select(*deme), (*deme)[0]);
  EXPECT_EQ(first->calls, (std::vector<std::string>{"int 0 3", "int 0 3"}));
  EXPECT_TRUE(later->calls.empty()) << "a source installed after initialize is not noticed";
}

TEST(Selection, EveryOperatorReturnsNothingForAnEmptyListAndDrawsNothing) {
  auto randomizer = scripted({}, {});
  StateP state = counterState(randomizer);
  SelRandomOp random;
  SelBestOp best;
  SelWorstOp worst;
  SelFitnessProportionalOp wheel;
  for (SelectionOperator* op : std::initializer_list<SelectionOperator*>{&random, &best, &worst, &wheel}) {
    op->initialize(state);
    EXPECT_EQ(op->select({}), nullptr);
  }
  EXPECT_TRUE(wheel.selectSeveral({}, 3).empty());
  EXPECT_TRUE(randomizer->calls.empty());
}

TEST(Wheel, ScansCumulativeWeightsWhileStrictlyGreater) {
  struct Spin {
    bool minimised;
    double r;  // the draw times the total weight, 4.5
    std::size_t chosen;
  };
  // Maximised 1, 2, 3: weights 1, 1.5, 2, cumulative 1, 2.5, 4.5.
  // Minimised: weights 2, 1.5, 1, cumulative 2, 3.5, 4.5.
  const Spin table[] = {
      {false, 0.0, 0}, {false, 1.0, 0}, {false, 1.2, 1}, {false, 2.5, 1}, {false, 4.5, 2},
      {true, 2.0, 0},  {true, 2.1, 1},  {true, 3.5, 1},  {true, 4.5, 2},
  };
  for (const Spin& c : table) {
    auto randomizer = scripted({}, {c.r / 4.5});
    StateP state = counterState(randomizer);
    SelFitnessProportionalOp wheel;
    wheel.initialize(state);
    DemeP deme = c.minimised ? demeOf<FitnessMin>({1, 2, 3}) : demeOf<FitnessMax>({1, 2, 3});
    EXPECT_EQ(positionIn(*deme, wheel.select(*deme)), c.chosen)
        << (c.minimised ? "FitnessMin" : "FitnessMax") << " r = " << c.r;
    EXPECT_EQ(randomizer->calls.size(), 1u);
  }
}

TEST(Wheel, EqualValuesChoosePositionZeroButStillDraw) {
  auto randomizer = scripted({}, {0.0, 0.6, 1.0});
  StateP state = counterState(randomizer);
  SelFitnessProportionalOp wheel;
  wheel.initialize(state);
  DemeP deme = demeOf({4, 4, 4});
  const std::vector<IndividualP> chosen = wheel.selectSeveral(*deme, 3);
  EXPECT_EQ(chosen, (std::vector<IndividualP>(3, (*deme)[0])));
  EXPECT_TRUE(randomizer->exhausted());
}

TEST(Wheel, BuildsOnceAndSpinsInDrawOrderAskingTheContextEachTime) {
  auto first = scripted({}, {1.0, 0.0});
  StateP state = counterState(first);
  SelFitnessProportionalOp wheel;
  wheel.initialize(state);
  DemeP deme = demeOf({1, 2, 3});

  std::vector<IndividualP> chosen = wheel.selectSeveral(*deme, 2);
  EXPECT_EQ(chosen, (std::vector<IndividualP>{(*deme)[2], (*deme)[0]}));

  auto later = scripted({}, {0.5});
  state->useRandomizer(later);
  EXPECT_EQ(wheel.select(*deme), (*deme)[1]);
  EXPECT_TRUE(later->exhausted()) << "a source installed later is used at the next spin";
}

TEST(Wheel, PressureSetsTheBestWeight) {
  // Pressure 3 over 1, 2, 3: weights 1, 2, 3, cumulative 1, 3, 6; r = 2.9 then chooses position 1.
  SelFitnessProportionalOp wheel;
  auto randomizer = scripted({}, {2.9 / 6.0});
  StateP state = counterState(randomizer);
  wheel.initialize(state);
  EXPECT_EQ(wheel.selectionPressure, 2.0);

  EXPECT_FALSE(wheel.setSelectionPressure(1.0));
  EXPECT_FALSE(wheel.setSelectionPressure(0.5));
  EXPECT_EQ(wheel.selectionPressure, 2.0);
  EXPECT_TRUE(wheel.setSelectionPressure(3.0));
  EXPECT_EQ(wheel.selectionPressure, 3.0);

  DemeP deme = demeOf({1, 2, 3});
  EXPECT_EQ(wheel.select(*deme), (*deme)[1]);
}

namespace {

// Records the order of the demes it is given and fails on the first.
class RecordingAlgorithm : public Algorithm {
 public:
  bool advanceDeme(const StateP&, const DemeP& deme) override {
    seen.push_back(deme);
    return seen.size() != 1;
  }
  bool runStandalone(const StateP&) override { return true; }

  std::vector<DemeP> seen;
};

}  // namespace

TEST(Algorithm, AdvancePopulationVisitsEveryDemeInOrderEvenAfterAFailure) {
  StateP state = counterState(scripted({}, {}));
  for (int d = 0; d < 3; ++d) {
    state->population()->push_back(demeOf({1}));
  }
  RecordingAlgorithm algorithm;
  EXPECT_FALSE(algorithm.advancePopulation(state));
  EXPECT_EQ(algorithm.seen, std::vector<DemeP>(state->population()->begin(), state->population()->end()));
}

TEST(Algorithm, EvaluateStoresANewFitnessFromTheEvaluator) {
  RecordingAlgorithm algorithm;
  auto evaluator = std::make_shared<CounterEval<FitnessMin>>();
  algorithm.evaluator = evaluator;
  IndividualP individual = individualOf(1, 6);
  const FitnessP old = individual->fitness;

  algorithm.evaluate(individual);
  EXPECT_NE(individual->fitness, old);
  EXPECT_EQ(individual->fitness->value, 6);
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMin>(individual->fitness), nullptr);
  EXPECT_EQ(evaluator->calls, 1);
}

// Uniform selection over a population far beyond the simple generator's 32,768 draws: the simple
// generator leaves most positions unreachable, mt64 reaches them all.
TEST(Selection, RandomSelectionReachesEveryPositionOfALargePopulationOnlyWithMt64) {
  constexpr std::size_t size = 100000;
  std::vector<IndividualP> pool(size);
  for (std::size_t i = 0; i < size; ++i) {
    pool[i] = std::make_shared<Individual>();
    pool[i]->index = static_cast<std::uint32_t>(i);
  }
  struct Case {
    RandomizerP randomizer;
    bool reachesAll;
  };
  const Case cases[] = {{std::make_shared<SimpleRandomizer>(3), false},
                        {std::make_shared<Mt64Randomizer>(3), true}};
  for (const Case& c : cases) {
    SelRandomOp random;
    ASSERT_TRUE(random.initialize(counterState(c.randomizer)));
    std::vector<bool> reached(size);
    // Thirty draws per position leave a position unreached with a chance of about e^-30.
    for (std::size_t draw = 0; draw < 30 * size; ++draw) {
      reached[random.select(pool)->index] = true;
    }
    const auto count = static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true));
    if (c.reachesAll) {
      EXPECT_EQ(count, size);
    } else {
      EXPECT_LE(count, 32768u);
    }
  }
}

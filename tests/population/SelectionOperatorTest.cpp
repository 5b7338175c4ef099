#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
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

  // Into a list of the caller's: what it held before is gone, the new choices are all there is.
  state->useRandomizer(scripted({}, {0.5}));
  wheel.selectSeveral(*deme, 1, chosen);
  EXPECT_EQ(chosen, (std::vector<IndividualP>{(*deme)[1]}));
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

// A fitness whose outranks orders nothing, so that the best and worst found by position leave
// values outside their range: weights below zero and sums that fall.
class Unordered : public Fitness {
 public:
  bool outranks(const FitnessP&) const override { return false; }
  FitnessP copy() const override { return std::make_shared<Unordered>(*this); }
};

// The wheel as the plain scan sees it: its sums, and whether the values were all equal.
struct ScannedWheel {
  std::vector<double> sums;
  bool allEqual;

  ScannedWheel(const std::vector<double>& values, bool minimised, double pressure, bool ordered) {
    std::size_t best = 0, worst = 0;
    const auto outranks = [minimised](double a, double b) { return minimised ? a < b : a > b; };
    for (std::size_t i = 1; i < values.size(); ++i) {
      if (!ordered || !outranks(values[best], values[i])) best = i;
      if (ordered && outranks(values[worst], values[i])) worst = i;
    }
    double total = 0.0;
    for (const double v : values) {
      total += (v - values[worst]) * (pressure - 1.0) / (values[best] - values[worst]) + 1.0;
      sums.push_back(total);
    }
    allEqual = values[best] - values[worst] == 0.0;
  }

  // The first k with r at most c(k), the last one at most.
  std::size_t choice(double u) const {
    const double r = u * sums.back();
    std::size_t k = 0;
    while (!allEqual && k + 1 < sums.size() && r > sums[k]) ++k;
    return k;
  }
};

}  // namespace

// The wheel searches its sums instead of scanning them; on every kind of wheel it must choose what
// the scan chooses, draw for draw, ties and edges included.
TEST(Wheel, ChoosesWhatTheScanChoosesOnEveryKindOfWheel) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<double> anyValue(-1000.0, 1000.0);
  std::vector<double> randomValues(500);
  for (double& v : randomValues) v = anyValue(engine);
  std::vector<double> fewValues(400);  // long runs of ties and equal weights
  for (double& v : fewValues) v = static_cast<double>(engine() % 4);
  std::vector<double> zeros(300, 0.0);
  zeros[17] = 1.0;
  struct Case {
    const char* name;
    std::vector<double> values;
    bool minimised = false;
    double pressure = 2.0;
    bool ordered = true;
  };
  const Case table[] = {
      {"random values", randomValues},
      {"random values, minimised, pressure 7", randomValues, true, 7.0},
      {"four values, many ties", fewValues},
      {"four values, minimised", fewValues, true},
      {"zeros but one", zeros},
      {"one individual", {5.0}},
      {"two, pressure just above 1", {1.0, 2.0}, false, 1.0000001},
      {"huge and tiny", {1e300, -1e300, 0.0, 1e-300}},
      {"an infinite value", {1.0, inf, 3.0, 2.0}},
      {"a value that is not a number", {1.0, 4.0, nan, 3.0, 2.0}},
      {"not a number first", {nan, 1.0, 4.0}},
      {"falling sums", {3.0, 0.0, 5.0, -4.0, 5.0}, false, 2.0, false},
  };
  // Both ends of the draw and many draws in between; each wheel adds the draws that land on its sums.
  std::vector<double> draws = {0.0, 1.0, 0.5, 1.0 / 3.0};
  for (int i = 0; i < 2000; ++i) draws.push_back(std::generate_canonical<double, 53>(engine));
  for (const Case& c : table) {
    std::vector<IndividualP> pool;
    for (const double v : c.values) {
      pool.push_back(c.minimised  ? individualOf<FitnessMin>(v)
                     : c.ordered ? individualOf(v)
                                 : individualOf<Unordered>(v));
    }
    const ScannedWheel scan(c.values, c.minimised, c.pressure, c.ordered);
    std::vector<double> units = draws;
    for (const double sum : scan.sums) units.push_back(sum / scan.sums.back());  // r on a sum, or next to it
    auto randomizer = scripted({}, units);
    // The wheel asks the context for its source at every spin: the context must outlive the spins.
    const StateP state = counterState(randomizer);
    SelFitnessProportionalOp wheel;
    wheel.initialize(state);
    wheel.setSelectionPressure(c.pressure);
    const std::vector<IndividualP> chosen = wheel.selectSeveral(pool, static_cast<std::uint32_t>(units.size()));
    for (std::size_t i = 0; i < units.size(); ++i) {
      ASSERT_EQ(chosen[i], pool[scan.choice(units[i])]) << c.name << ", draw " << units[i];
    }
  }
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

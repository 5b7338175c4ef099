/*
 * Checks a genotype of bounded reals: its registered parameters, initial draws, XML text,
 * reflection at the bounds, operators and memory estimate. Settings reach the genotype through
 * declared, which fills the registry; Fixture adds a seeded generator and calls initialize, after
 * which copies of its genotype serve as parents and children. An operator has to pass through
 * bound before mate or mutate, since that is where it receives the context it draws from. The
 * statistical tests gather many results through mutationSteps or children and compare mean and
 * spread with tolerances of several standard errors, while fixed seeds keep the outcome
 * repeatable.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/genotypes/floatingpoint/FloatingPointOps.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::makeState;
using testsupport::reparsed;
using testsupport::writtenBy;

// The defaults equal those the genotype declares for itself, so a test sets just the fields it is
// about. The bounds are text because they hold either one real for the whole vector or one per
// dimension: "-1" with dimension 2 bounds both values.
struct Settings {
  std::uint32_t dimension = 1;
  std::string lbound = "0";
  std::string ubound = "10";
  double sigma = 0.1;
  double etam = 20.0;
  double etac = 15.0;
  double alpha = 0.5;
};

// Declares the settings as a host would, before the genotype's own declarations.
std::shared_ptr<FloatingPoint> declared(const StateP& state, const Settings& s, std::uint32_t index = 0) {
  Registry& registry = *state->registry();
  // declareParameters, called further down, leaves a value already present under the same key and
  // index in place, so the settings given here are the ones initialize reads.
  registry.declare("FloatingPoint.dimension", s.dimension, index);
  registry.declare("FloatingPoint.lbound", s.lbound, index);
  registry.declare("FloatingPoint.ubound", s.ubound, index);
  registry.declare("FloatingPoint.sigma", s.sigma, index);
  registry.declare("FloatingPoint.etam", s.etam, index);
  registry.declare("FloatingPoint.etac", s.etac, index);
  registry.declare("FloatingPoint.alpha", s.alpha, index);
  auto genotype = std::make_shared<FloatingPoint>();
  // The index has to be set before declareParameters because it selects the registry entries; they
  // must be the ones filled above.
  genotype->genotypeIndex = index;
  genotype->declareParameters(state);
  return genotype;
}

// A context drawing from a 64-bit generator, and an initialised genotype in it.
struct Fixture {
  explicit Fixture(const Settings& s, std::uint32_t seed = 11) : state(makeState()) {
    // The generator goes in before initialize, which draws the first values from it. Two fixtures
    // with equal settings and seed therefore start with the same values and continue with the same
    // draws.
    state->useRandomizer(std::make_shared<Mt64Randomizer>(seed));
    genotype = declared(state, s);
    EXPECT_TRUE(genotype->initialize(state));
  }
  // Copies the initialised genotype, so the result keeps its bounds, then overwrites the values
  // without a check. The caller supplies one value per dimension.
  std::shared_ptr<FloatingPoint> with(std::vector<double> values) const {
    auto made = std::static_pointer_cast<FloatingPoint>(genotype->copy());
    made->values = std::move(values);
    return made;
  }
  template <typename OpP>
  OpP bound(OpP op, double geneProbability = 0.0) const {
    // The operator gets a plain pointer to the context, so it must not be used once this fixture
    // is gone. The parameter is a copy of a handle to one shared operator, which is why callers
    // may ignore the return value and go on using their own handle.
    op->state = state.get();
    // The compile-time test on the pointed-to type drops the assignment for crossover operators,
    // so one helper serves both kinds without asking crossovers for a geneProbability member.
    if constexpr (std::is_base_of_v<MutationOp, typename OpP::element_type>) {
      op->geneProbability = geneProbability;
    }
    return op;
  }
  StateP state;
  std::shared_ptr<FloatingPoint> genotype;
};

// An empty list gives 0 / 0, a NaN, which makes an EXPECT_NEAR on the result fail.
double mean(const std::vector<double>& xs) {
  double sum = 0.0;
  for (double x : xs) sum += x;
  return sum / static_cast<double>(xs.size());
}

// Divides by n and not by n - 1; with the 4000 values of most callers the two differ by about one
// part in 8000, far below the tolerances.
double standardDeviation(const std::vector<double>& xs) {
  const double m = mean(xs);
  double sum = 0.0;
  for (double x : xs) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(xs.size()));
}

TEST(FloatingPointParameters, DeclaresItsKeysWithTheirDefaults) {
  auto state = makeState();
  FloatingPoint genotype;
  // A non-zero index shows that the defaults are stored under the genotype's own index.
  genotype.genotypeIndex = 1;
  genotype.declareParameters(state);
  const Registry& registry = *state->registry();
  EXPECT_EQ(registry.get<std::uint32_t>("FloatingPoint.dimension", 1), 1u);
  EXPECT_EQ(registry.get<std::string>("FloatingPoint.lbound", 1), "0");
  EXPECT_EQ(registry.get<std::string>("FloatingPoint.ubound", 1), "10");
  EXPECT_EQ(registry.get<double>("FloatingPoint.sigma", 1), 0.1);
  EXPECT_EQ(registry.get<double>("FloatingPoint.etam", 1), 20.0);
  EXPECT_EQ(registry.get<double>("FloatingPoint.etac", 1), 15.0);
  EXPECT_EQ(registry.get<double>("FloatingPoint.alpha", 1), 0.5);
}

TEST(FloatingPointInitialize, DrawsEachValueUniformlyBetweenItsOwnBounds) {
  Settings s;
  s.dimension = 3;
  // Widths of 10, 1e-6 and 0.5 make a value drawn with another dimension's bounds stand out.
  s.lbound = "-5 0 100";
  s.ubound = "5 1e-6 100.5";
  std::vector<std::vector<double>> seen(3);
  // A fixture yields one vector, so 400 seeds give 400 samples per dimension. Their mean has a
  // standard error of about 0.0144 of the range, which the tolerance of 0.05 covers more than
  // three times.
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    Fixture f(s, seed);
    ASSERT_EQ(f.genotype->values.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) seen[i].push_back(f.genotype->values[i]);
  }
  const std::vector<double> lower = {-5, 0, 100}, upper = {5, 1e-6, 100.5};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(*std::min_element(seen[i].begin(), seen[i].end()), lower[i]);
    // The lower bound may be drawn but the upper one may not, hence the strict comparison.
    EXPECT_LT(*std::max_element(seen[i].begin(), seen[i].end()), upper[i]);
    EXPECT_NEAR(mean(seen[i]), (lower[i] + upper[i]) / 2, 0.05 * (upper[i] - lower[i])) << "dimension " << i;
  }
}

TEST(FloatingPointInitialize, TakesOneDrawPerDimensionInOrder) {
  // The simple generator's raw draws over 32768 are the fractions; seed 15040 draws 16384 first.
  auto state = makeState();
  Settings s;
  s.dimension = 2;
  s.lbound = "-1";
  s.ubound = "1";
  auto genotype = declared(state, s);
  auto random = testsupport::seedSimple(state, 15040);
  ASSERT_TRUE(genotype->initialize(state));
  EXPECT_EQ(genotype->values[0], 0.0);
  // Seeding again replays the sequence. The first fraction, 0.5, gave dimension 0 its -1 + 2 * 0.5
  // = 0, and the next one gives dimension 1 its value. The two initialisers of one declaration run
  // from left to right, so the draws keep their order.
  random->seed(15040);
  const double second = random->drawRawFraction(), third = random->drawRawFraction();
  EXPECT_EQ(genotype->values[1], -1.0 + 2.0 * third);
  EXPECT_EQ(second, 0.5);
}

TEST(FloatingPointInitialize, RefusesParametersThatAdmitNoVector) {
  struct Case {
    Settings settings;
    // Index 0 leaves the key bare in the message; another index is appended to it, as in ubound2
    // and etac1.
    std::uint32_t index;
    std::string message;
  };
  const auto with = [](std::uint32_t dimension, std::string lbound, std::string ubound) {
    Settings s;
    s.dimension = dimension;
    s.lbound = std::move(lbound);
    s.ubound = std::move(ubound);
    return s;
  };
  Settings negativeSigma;
  negativeSigma.sigma = -0.5;
  Settings nanEta;
  // A NaN compares false with every number, so a plain test for being below 0 would let it
  // through.
  nanEta.etac = std::nan("");
  const std::vector<Case> cases = {
      {with(0, "0", "1"), 0, "Error: FloatingPoint.dimension must be at least 1, not 0\n"},
      {with(3, "0 1", "2"), 0,
       "Error: FloatingPoint.lbound must hold one real or 3 (one per dimension), not \"0 1\"\n"},
      {with(2, "0", "1 x"), 2, "Error: FloatingPoint.ubound2 must hold finite reals, not \"x\"\n"},
      {with(1, "-inf", "1"), 0, "Error: FloatingPoint.lbound must hold finite reals, not \"-inf\"\n"},
      {with(1, "", "1"), 0,
       "Error: FloatingPoint.lbound must hold one real or 1 (one per dimension), not \"\"\n"},
      {with(2, "0 5", "1 4.5"), 0,
       "Error: FloatingPoint.ubound 4.5 is below FloatingPoint.lbound 5 in dimension 1\n"},
      {negativeSigma, 0, "Error: FloatingPoint.sigma must be at least 0, not -0.5\n"},
      {nanEta, 1, "Error: FloatingPoint.etac1 must be at least 0, not nan\n"},
  };
  for (const Case& c : cases) {
    auto state = makeState();
    auto genotype = declared(state, c.settings, c.index);
    // Capturing starts after the declarations, so the text compared is what initialize wrote, and
    // the exact match also rules out a second message.
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(genotype->initialize(state));
    EXPECT_EQ(errors.text(), c.message);
  }
}

TEST(FloatingPointText, WritesSixDigitsAndReadsTheExactElementBackToTheBit) {
  Settings s;
  s.dimension = 3;
  s.lbound = "-10";
  s.ubound = "10";
  Fixture f(s);
  // One third has no finite decimal form, the second value needs an exponent, and 10 lies exactly
  // on the upper bound, which read must accept.
  f.genotype->values = {1.0 / 3.0, -9.87654321e-7, 10.0};
  EXPECT_EQ(writtenBy(*f.genotype, &FloatingPoint::write),
            "<FloatingPoint size=\"3\">\t0.333333\t-9.87654e-07\t10</FloatingPoint>");
  XmlElement exact;
  f.genotype->writeExact(exact);
  // Starts from zeros, so a read that returned true without storing anything would show.
  auto back = f.with({0, 0, 0});
  ASSERT_TRUE(back->read(reparsed(exact)));
  EXPECT_EQ(back->values, f.genotype->values);
  XmlElement rounded;
  f.genotype->write(rounded);
  ASSERT_TRUE(back->read(reparsed(rounded)));
  // The rounded text has lost the remaining digits, so the value is 0.333333 and no longer 1.0 /
  // 3.0.
  EXPECT_EQ(back->values[0], 0.333333);
}

TEST(FloatingPointText, RefusesElementsThatDoNotFitAndKeepsItsValues) {
  Settings s;
  s.dimension = 2;
  s.lbound = "0";
  s.ubound = "1";
  Fixture f(s);
  const std::vector<double> before = f.genotype->values;
  // In order: a value above the bound, a size other than the dimension, fewer values than the size
  // says, a NaN, and another element name. In the first, 0.5 is valid and comes before the bad
  // 1.5, so storing values while still checking would leave a half-changed vector.
  for (const char* text :
       {"<FloatingPoint size=\"2\">\t0.5\t1.5</FloatingPoint>",
        "<FloatingPoint size=\"3\">\t0.5\t0.5\t0.5</FloatingPoint>",
        "<FloatingPoint size=\"2\">\t0.5</FloatingPoint>",
        "<FloatingPoint size=\"2\">\t0.5\tnan</FloatingPoint>", "<Binary size=\"2\">\t0.5\t0.5</Binary>"}) {
    EXPECT_FALSE(f.genotype->read(testsupport::elementOf(text))) << text;
    EXPECT_EQ(f.genotype->values, before) << text;
  }
  // A genotype that was not initialised refuses even a well-formed element, so initialize has to
  // come before read.
  EXPECT_FALSE(FloatingPoint().read(testsupport::elementOf("<FloatingPoint size=\"1\">\t0</FloatingPoint>")));
}

TEST(FloatingPointBounds, ReflectsAValueThatPassedABoundBackInside) {
  FloatingPoint::Settings bounds;
  bounds.lower = {0.0, 3.0};
  bounds.upper = {10.0, 3.0};
  const struct {
    std::size_t dimension;
    double value, reflected;
  } cases[] = {{0, 4.0, 4.0},   {0, -2.5, 2.5},  {0, 12.0, 8.0}, {0, 23.0, 3.0},
               {0, -18.0, 2.0}, {0, 10.0, 10.0}, {1, 7.0, 3.0}};
  // The excess is folded back as often as needed: 23 mirrors at 10 to -3, which mirrors at 0 to 3.
  // A range of width zero has one possible result, so 7 becomes 3.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(bounds.reflect(c.dimension, c.value), c.reflected) << c.value;
  }
}

TEST(FloatingPointOperators, EveryOperatorKeepsEveryValueWithinItsBoundsAndCanBeChosenByName) {
  Settings s;
  s.dimension = 4;
  // The four ranges are a plain one, a wide one, a very narrow one and one of width zero, where
  // the value has to stay 2.
  s.lbound = "-1 0 5 2";
  s.ubound = "1 100 5.001 2";
  s.sigma = 2.0;  // steps far wider than the ranges
  s.etam = 0.0;
  s.etac = 0.0;
  s.alpha = 3.0;
  Fixture f(s);
  const std::vector<CrossoverOpP> crossovers = f.genotype->crossoverOperators();
  const std::vector<MutationOpP> mutations = f.genotype->mutationOperators();
  ASSERT_EQ(crossovers.size(), 2u);
  ASSERT_EQ(mutations.size(), 2u);
  EXPECT_EQ(crossovers[0]->name + " " + crossovers[1]->name, "sbx blx");
  EXPECT_EQ(mutations[0]->name + " " + mutations[1]->name, "gaussian polynomial");
  const auto& settings = *f.genotype->settings;
  const auto inBounds = [&](const FloatingPoint& g) {
    for (std::size_t i = 0; i < g.values.size(); ++i) {
      // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
      // counts as out of bounds.
      if (!(g.values[i] >= settings.lower[i] && g.values[i] <= settings.upper[i])) return false;
    }
    return true;
  };
  // The parents sit in opposite corners of the box, so a crossover that widens beyond them leaves
  // the ranges unless it corrects the result.
  auto first = f.with({-1, 0, 5, 2});
  auto second = f.with({1, 100, 5.001, 2});
  for (int round = 0; round < 300; ++round) {
    for (const CrossoverOpP& op : crossovers) {
      auto child = f.with({0, 0, 5, 2});
      f.bound(op)->mate(first, second, child);
      ASSERT_TRUE(inBounds(*child)) << op->name;
    }
    for (const MutationOpP& op : mutations) {
      // Odd rounds start at the lower corner and even ones at the upper, where a step outward has
      // no room at all. Gene probability 1 below makes each gene take part.
      auto changed = f.with(round % 2 ? first->values : second->values);
      f.bound(op, 1.0)->mutate(changed);
      ASSERT_TRUE(inBounds(*changed)) << op->name;
    }
  }
}

// Mutation steps of genes that start in the middle of their range, over many calls.
std::vector<double> mutationSteps(const Settings& s, MutationOpP op, double geneProbability, int calls) {
  Fixture f(s);
  f.bound(op, geneProbability);
  // Taken from dimension 0 and used for the whole vector, so the callers give one bound for all
  // dimensions. Starting in the middle leaves equal room on both sides and keeps small steps clear
  // of the bounds.
  const double middle = (f.genotype->settings->lower[0] + f.genotype->settings->upper[0]) / 2;
  std::vector<double> steps;
  for (int i = 0; i < calls; ++i) {
    // A new copy for each call keeps steps from adding up. A gene the operator leaves alone yields
    // exactly 0.0, which the gene-rate test counts on.
    auto g = f.with(std::vector<double>(s.dimension, middle));
    op->mutate(g);
    for (double v : g->values) steps.push_back(v - middle);
  }
  return steps;
}

TEST(FloatingPointOperators, MutationStepsFollowSigmaAndEta) {
  Settings s;
  s.lbound = "-2";
  s.ubound = "2";
  for (double sigma : {0.01, 0.05}) {
    s.sigma = sigma;
    // Gene probability 0 stands for 1 / dimension, which is 1 here, so each call changes the
    // single gene.
    const auto steps = mutationSteps(s, std::make_shared<FloatingPointMutGaussian>(), 0.0, 4000);
    EXPECT_NEAR(mean(steps), 0.0, 0.4 * sigma);
    // sigma is a share of the range, 4 here.
    EXPECT_NEAR(standardDeviation(steps), 4 * sigma, 0.2 * sigma) << "sigma " << sigma;
  }
  // A larger distribution index keeps the polynomial step closer to the parent.
  double previous = 4.0;
  for (double eta : {1.0, 5.0, 20.0, 100.0}) {
    s.etam = eta;
    const auto steps = mutationSteps(s, std::make_shared<FloatingPointMutPolynomial>(), 0.0, 4000);
    const double spread = standardDeviation(steps);
    // The starting value 4 is the width of the range, which no spread can reach, so the first eta
    // passes and the later ones are compared with their predecessor.
    EXPECT_LT(spread, previous) << "eta " << eta;
    EXPECT_NEAR(mean(steps), 0.0, 0.1 * spread) << "eta " << eta;
    previous = spread;
  }
}

TEST(FloatingPointOperators, PerGeneMutationsChangeGenesAtTheGeneRate) {
  Settings s;
  s.dimension = 20;
  s.lbound = "0";
  s.ubound = "1";
  // A probability of 0 falls back to 1 / dimension, here 1 / 20 = 0.05. With 500 calls of 20
  // genes, 10000 genes are counted per rate.
  const struct { double geneProbability, expected; } rates[] = {{0.0, 1.0 / 20}, {0.25, 0.25}, {1.0, 1.0}};
  for (const auto& rate : rates) {
    for (MutationOpP op : {MutationOpP(std::make_shared<FloatingPointMutGaussian>()),
                           MutationOpP(std::make_shared<FloatingPointMutPolynomial>())}) {
      const auto steps = mutationSteps(s, op, rate.geneProbability, 500);
      const auto changed = std::count_if(steps.begin(), steps.end(), [](double d) { return d != 0.0; });
      EXPECT_NEAR(static_cast<double>(changed) / static_cast<double>(steps.size()), rate.expected, 0.02)
          << op->name << " at " << rate.geneProbability;
    }
  }
}

// The children's values of one dimension, parents 0.4 and 0.6 in [0, 1].
std::vector<double> children(const Settings& s, CrossoverOpP op, int calls) {
  Fixture f(s);
  f.bound(op);
  auto first = f.with({0.4});
  auto second = f.with({0.6});
  std::vector<double> made;
  for (int i = 0; i < calls; ++i) {
    // The child starts at 0.0, equal to neither parent, so a dimension the operator failed to
    // write would pull the results away from what is expected.
    auto child = f.with({0.0});
    op->mate(first, second, child);
    made.push_back(child->values[0]);
  }
  return made;
}

TEST(FloatingPointOperators, SbxCrossesHalfTheDimensionsAndSpreadsLessForALargerEta) {
  Settings s;
  s.lbound = "0";
  s.ubound = "1";
  double previous = 1.0;
  for (double eta : {0.0, 2.0, 15.0, 50.0}) {
    s.etac = eta;
    const auto made = children(s, std::make_shared<FloatingPointCrxSbx>(), 4000);
    // A dimension that is not crossed takes the first parent's value unchanged, so comparing
    // doubles exactly is right here.
    const auto kept = std::count(made.begin(), made.end(), 0.4);
    EXPECT_NEAR(static_cast<double>(kept) / static_cast<double>(made.size()), 0.5, 0.03) << "eta " << eta;
    std::vector<double> crossed;
    // The uncrossed copies of 0.4 would pull the mean below 0.5, the midpoint of the parents
    // around which crossed values lie.
    std::copy_if(made.begin(), made.end(), std::back_inserter(crossed), [](double v) { return v != 0.4; });
    EXPECT_NEAR(mean(crossed), 0.5, 0.01) << "eta " << eta;
    const double spread = standardDeviation(crossed);
    EXPECT_LT(spread, previous) << "eta " << eta;
    previous = spread;
  }
  // Equal parents leave no distance to spread over: the child must become 0.3 whether or not the
  // dimension is crossed, and its former 0.9 must not survive.
  Fixture f(s);
  auto same = f.with({0.3});
  auto child = f.with({0.9});
  f.bound(std::make_shared<FloatingPointCrxSbx>())->mate(same, same, child);
  EXPECT_EQ(child->values[0], 0.3);
}

TEST(FloatingPointOperators, BlendPlacesChildrenUniformlyOnTheWidenedInterval) {
  Settings s;
  s.lbound = "0";
  s.ubound = "1";
  // The interval grows on both sides by alpha times the parents' distance of 0.2: alpha 0.5 adds
  // 0.1 and gives 0.3 to 0.7, and alpha 2 adds 0.4 and just fills the range.
  const struct { double alpha, low, high; } cases[] = {{0.0, 0.4, 0.6}, {0.5, 0.3, 0.7}, {2.0, 0.0, 1.0}};
  for (const auto& c : cases) {
    s.alpha = c.alpha;
    const auto made = children(s, std::make_shared<FloatingPointCrxBlend>(), 4000);
    EXPECT_GE(*std::min_element(made.begin(), made.end()), c.low);
    EXPECT_LE(*std::max_element(made.begin(), made.end()), c.high);
    EXPECT_NEAR(mean(made), 0.5, 0.01) << "alpha " << c.alpha;
    if (c.alpha < 1.0) {
      // Uniform on an interval of width w: standard deviation w / sqrt(12).
      EXPECT_NEAR(standardDeviation(made), (c.high - c.low) / std::sqrt(12.0), 0.01) << "alpha " << c.alpha;
    }
  }
}

TEST(FloatingPointOperators, AChildThatIsAParentGetsTheSameAsAFreshChild) {
  Settings s;
  s.dimension = 5;
  s.lbound = "-3";
  s.ubound = "3";
  for (CrossoverOpP op : FloatingPoint().crossoverOperators()) {
    // Equal seeds give both contexts the same draws, so a difference in the results can come only
    // from the child being a parent.
    Fixture fresh(s, 5), inPlace(s, 5);
    auto other = fresh.with({1, -1, 2, -2, 0.5});
    auto parent = fresh.with({-1, 1, -2, 2, 0});
    auto child = fresh.with({0, 0, 0, 0, 0});
    fresh.bound(op)->mate(parent, other, child);
    auto self = inPlace.with(parent->values);
    // Binding again moves the shared operator to the second context, so this must follow the first
    // mate. Here self is both first parent and child: an operator that overwrote a gene before it
    // had finished reading it would give other values.
    inPlace.bound(op)->mate(self, inPlace.with(other->values), self);
    EXPECT_EQ(self->values, child->values) << op->name;
  }
}

TEST(FloatingPointMemory, EstimatesTheValuesFromTheDeclaredDimension) {
  auto state = makeState();
  Settings s;
  s.dimension = 1000;
  auto genotype = declared(state, s, 1);
  std::string setting;
  // The values take 1000 * 8 = 8000 bytes, leaving less than 400 for the rest. The estimate works
  // from the declared dimension, before initialize. In the reported setting the 1 belongs to the
  // key as its index and 1000 is the value.
  EXPECT_GE(genotype->estimateBytes(state, &setting), 8000u);
  EXPECT_LT(genotype->estimateBytes(state, &setting), 8400u);
  EXPECT_EQ(setting, "FloatingPoint.dimension1 1000");
}

}  // namespace
}  // namespace vendil

/*
 * Runs a generational algorithm with weighted wheel selection on small demes and checks its deme,
 * trace, draws and errors. A generation fills the deme from the wheel, crosses pairs of positions,
 * then mutates position by position. Scripted draws fix exact outcomes, while seeded ones serve
 * the checks on counts, layout and ownership. Parameters must be declared before prepare(), which
 * reads them.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "support/AlgorithmRig.h"
#include "support/Capture.h"
#include "support/Demes.h"
#include <vendil/population/Population.h>
#include <vendil/algorithms/RouletteWheel.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/SelectionOperator.h>

using namespace vendil;
using namespace testsupport;

namespace {

using Rig = AlgorithmRig<RouletteWheel>;

DemeP demeOfTen() { return demeOf({3, 1, 4, 1, 5, 9, 2, 6, 5, 3}); }

}  // namespace

// Deme 1, 2, 3 (cumulative weights 1, 2.5, 4.5), crossover probability 1 (one pair), mutation 0.5.
//   wheel draws 1.0, 0.0, 0.5 choose 3, 1, 2;
//   the pair draws positions 0 and 2: parents 3 and 2, both children 32, at positions 0 and 2;
//   mutation draws 0.9, 0.1 (position 1 mutated by 4: 5), 0.9.
TEST(RouletteWheel, OneGenerationDrawsAndTracesExactly) {
  // Fitness 1, 2, 3 gets weights 1, 1.5 and 2, and a draw is scaled by their sum, 4.5: 0.5 gives
  // 2.25, past 1 but not past 2.5, so the second member is chosen. A draw of 1.0 lands on the very
  // end and must still find the last member.
  auto randomizer = scripted({0, 2, 4}, {1.0, 0.0, 0.5, 0.9, 0.1, 0.9});
  Rig rig(randomizer, demeOf({1, 2, 3}), 0.5);
  declareDouble(rig.state, "RouletteWheel.crxprob", 1.0);
  ASSERT_TRUE(rig.prepare());
  EXPECT_TRUE(rig.algorithm.advanceDeme(rig.state, rig.state->population()->front()));

  EXPECT_EQ(rig.trace.str(),
            "Selected:\n3\n1\n2\n"
            "Roditelji: 3, 2\nDjeca: 32, 32\n"
            "deme[0]: 32\ndeme[1]: 5\ndeme[2]: 32\n");
  // The mutation amount is drawn right after the hit at position 1, before position 2 has its unit
  // draw; another order would change what a seeded run produces.
  EXPECT_EQ(randomizer->calls, (std::vector<std::string>{"unit", "unit", "unit", "int 0 2", "int 0 2", "unit",
                                                         "unit", "int 1 9", "unit"}));
  EXPECT_EQ(rig.evaluator->calls, 3) << "two children and the one mutated individual";
  for (std::uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(rig.deme()[p]->index, p);
  }
}

// A crossed pair's parents leave the deme; once the generation is over nothing of the wheel's may
// keep them (at large populations they would double the memory until the next generation).
TEST(RouletteWheel, LetsGoOfTheIndividualsThatLeftTheDeme) {
  for (const bool traced : {true, false}) {
    Rig rig(std::make_shared<SimpleRandomizer>(3), demeOfTen(), 0.3);
    declareDouble(rig.state, "RouletteWheel.crxprob", 1.0);
    if (!traced) {
      rig.state->useTrace(nullptr);
    }
    // Weak pointers watch the old members without keeping them alive; with shared ones none could
    // ever count as gone.
    std::vector<std::weak_ptr<Individual>> before(rig.deme().begin(), rig.deme().end());
    ASSERT_TRUE(rig.prepare());
    rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());

    const std::set<IndividualP> now(rig.deme().begin(), rig.deme().end());
    std::size_t gone = 0;
    for (const std::weak_ptr<Individual>& individual : before) {
      const IndividualP held = individual.lock();
      gone += held ? 0 : 1;
      // An old member must be either destroyed or still in the deme; one that is alive elsewhere
      // is being held by something left over from the generation.
      EXPECT_TRUE(!held || now.count(held) == 1) << (traced ? "traced" : "quiet");
    }
    EXPECT_GT(gone, 0u) << "five pairs replace parents";
    EXPECT_EQ(countLines(rig.lines(), "Roditelji: "), traced ? 5u : 0u);
  }
}

// The number of pairs is the deme size times the probability, halved and rounded down: 10 * 0.5 /
// 2 = 2.5 gives 2, 7 * 1.0 / 2 = 3.5 gives 3, and a deme of one gives none.
TEST(RouletteWheel, PairCountFollowsTheCrossoverProbability) {
  struct Case {
    double crossoverProbability;
    std::initializer_list<double> values;
    std::size_t pairs;
  };
  const Case table[] = {
      {0.5, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, 2},
      {0.0, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, 0},
      {1.0, {3, 1, 4, 1, 5, 9, 2}, 3},
      {0.5, {3}, 0},
  };
  for (const Case& c : table) {
    Rig rig(std::make_shared<SimpleRandomizer>(5), demeOf(c.values), 0.3);
    declareDouble(rig.state, "RouletteWheel.crxprob", c.crossoverProbability);
    ASSERT_TRUE(rig.prepare());
    rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
    const std::vector<std::string> lines = rig.lines();
    EXPECT_EQ(countLines(lines, "Roditelji: "), c.pairs) << "crxprob " << c.crossoverProbability;
    EXPECT_EQ(countLines(lines, "Djeca: "), c.pairs);
  }
}

TEST(RouletteWheel, DefaultTraceOfADemeOfTen) {
  Rig rig(std::make_shared<SimpleRandomizer>(11), demeOfTen(), 0.3);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());

  const std::vector<std::string> lines = rig.lines();
  // One heading, ten chosen values, two lines for each of the two pairs that the default
  // probability 0.5 gives, and ten positions. It is an ASSERT because the lines are read by index
  // below.
  ASSERT_EQ(lines.size(), 1u + 10u + 4u + 10u);
  EXPECT_EQ(lines[0], "Selected:");
  for (std::size_t k = 1; k <= 10; ++k) {
    EXPECT_EQ(lines[k].find(':'), std::string::npos) << "a bare value: " << lines[k];
  }
  for (std::size_t pair = 0; pair < 2; ++pair) {
    EXPECT_EQ(lines[11 + 2 * pair].rfind("Roditelji: ", 0), 0u);
    EXPECT_EQ(lines[12 + 2 * pair].rfind("Djeca: ", 0), 0u);
  }
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(lines[15 + k].rfind("deme[" + std::to_string(k) + "]: ", 0), 0u);
  }
}

TEST(RouletteWheel, EqualValuesFillTheDemeWithCopiesOfTheFirst) {
  // Four wheel draws, then four mutation draws that miss. Under equal fitness the wheel takes the
  // first member whatever the draw, even for 1.0.
  auto randomizer = scripted({}, {0.3, 0.9, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0});
  Rig rig(randomizer, demeOf({5, 5, 5, 5}), 0.0);
  for (int p = 0; p < 4; ++p) {
    // The counters become distinct while the fitness stays 5, so the result shows which member was
    // taken.
    counterOf(rig.deme()[p]) = p + 1;
  }
  const IndividualP first = rig.deme()[0];
  declareDouble(rig.state, "RouletteWheel.crxprob", 0.0);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());

  EXPECT_EQ(rig.counters(), (std::vector<int>{1, 1, 1, 1}));
  std::set<IndividualP> distinct(rig.deme().begin(), rig.deme().end());
  EXPECT_EQ(distinct.size(), 4u) << "independent copies";
  EXPECT_EQ(rig.deme()[0], first) << "the first choice keeps the individual itself";
  EXPECT_EQ(rig.evaluator->calls, 0) << "copies keep their valid fitness and nothing mutated";
  EXPECT_TRUE(randomizer->exhausted());
}

// Deme 1, 2, 3 (cumulative weights 1, 2.5, 4.5); wheel draws 1.0, 1.0, 0.0 choose 3, 3, 1. The
// individual at place 2 goes to place 0 itself and is copied to place 1; the one at place 0 moves
// to place 2, after its old place was taken; the one at place 1 is left out.
TEST(RouletteWheel, EachChosenIndividualIsPlacedItselfOnceAndCopiedForItsLaterChoices) {
  auto randomizer = scripted({}, {1.0, 1.0, 0.0, 1.0, 1.0, 1.0});
  Rig rig(randomizer, demeOf({1, 2, 3}), 0.0);
  for (int p = 0; p < 3; ++p) {
    counterOf(rig.deme()[p]) = p + 1;
  }
  // Shared pointers keep the left-out member alive, so a new copy cannot turn up at an old address
  // and confuse the pointer comparisons.
  const std::vector<IndividualP> before(rig.deme().begin(), rig.deme().end());
  declareDouble(rig.state, "RouletteWheel.crxprob", 0.0);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());

  EXPECT_EQ(rig.counters(), (std::vector<int>{3, 3, 1}));
  EXPECT_EQ(rig.deme()[0], before[2]);
  EXPECT_NE(rig.deme()[1], before[2]) << "a copy, not the individual again";
  EXPECT_EQ(rig.deme()[2], before[0]);
  for (std::uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(rig.deme()[p]->index, p);
  }
  // Writes through the copy: a genotype shared with place 0 would turn that 3 into 7.
  counterOf(rig.deme()[1]) = 7;
  EXPECT_EQ(counterOf(rig.deme()[0]), 3) << "the copy is independent of its original";
  EXPECT_TRUE(randomizer->exhausted());
}

// A test genotype whose copies run out after a set number.
class Scarce : public Counter {
 public:
  using Counter::Counter;
  // The copy is a Scarce again, so copying a copy draws on the same budget.
  GenotypeP copy() const override {
    if (copiesLeft == 0) {
      throw std::bad_alloc();
    }
    --copiesLeft;
    return std::make_shared<Scarce>(*this);
  }
  // One budget for the whole deme. It starts at zero and keeps its value between tests, so a test
  // has to set it before copies are needed.
  static inline int copiesLeft = 0;
};

// The individuals left out are let go before the later choices are copied; when a copy fails, the
// deme must still hold an individual at every place.
TEST(RouletteWheel, ACopyThatRunsOutOfMemoryLeavesNoPlaceEmpty) {
  // The wheel picks 4 three times and then 1. The first pick of 4 keeps the individual itself,
  // which leaves two copies to make.
  auto randomizer = scripted({}, {1.0, 1.0, 1.0, 0.0});
  auto deme = demeOf({1, 2, 3, 4});
  for (const IndividualP& individual : *deme) {
    individual->front() = std::make_shared<Scarce>(static_cast<int>(individual->fitness->value));
  }
  Rig rig(randomizer, deme, 0.0);
  declareDouble(rig.state, "RouletteWheel.crxprob", 0.0);
  ASSERT_TRUE(rig.prepare());
  // One of the two copies succeeds, so the failure comes when the deme is already partly
  // rearranged.
  Scarce::copiesLeft = 1;
  EXPECT_THROW(rig.algorithm.advanceDeme(rig.state, rig.state->population()->front()), std::bad_alloc);
  for (const IndividualP& individual : rig.deme()) {
    ASSERT_NE(individual, nullptr);
    EXPECT_FALSE(individual->empty());
  }
}

TEST(RouletteWheel, ReadsItsParametersAndHandsThePressureOnOnlyAboveOne) {
  struct Case {
    double pressure;
    double wheelPressure;
  };
  // A pressure of 1 or less stays on the algorithm as declared but is not passed to the wheel,
  // which keeps 2; a pressure of 3 reaches both. None of these cases prints an error.
  for (const Case c : {Case{0.5, 2.0}, Case{1.0, 2.0}, Case{3.0, 3.0}}) {
    Rig rig(scripted({}, {}), demeOf({1}), 0.3);
    declareDouble(rig.state, "RouletteWheel.selpressure", c.pressure);
    testsupport::Capture errors(std::cerr);
    ASSERT_TRUE(rig.prepare());
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(rig.algorithm.selectionPressure, c.pressure);
    EXPECT_EQ(rig.algorithm.wheelSelector->selectionPressure, c.wheelPressure);
    EXPECT_TRUE(rig.trace.str().empty());
  }
  // With nothing declared, the mutation probability 0.3 comes from the rig's third argument; the
  // other values are the algorithm's own defaults.
  Rig defaults(scripted({}, {}), demeOf({1}), 0.3);
  ASSERT_TRUE(defaults.prepare());
  EXPECT_EQ(defaults.algorithm.generationCount, 10u);
  EXPECT_EQ(defaults.algorithm.mutationProbability, 0.3);
  EXPECT_EQ(defaults.algorithm.crossoverProbability, 0.5);
  EXPECT_EQ(defaults.algorithm.name, "RouletteWheel");
}

TEST(RouletteWheel, RefusesANegativeCrossoverProbability) {
  Rig rig(scripted({}, {}), demeOf({1, 2}), 0.3);
  declareDouble(rig.state, "RouletteWheel.crxprob", -0.5);
  testsupport::Capture errors(std::cerr);
  EXPECT_FALSE(rig.prepare());
  EXPECT_EQ(errors.text(), "Error: RouletteWheel.crxprob must be at least 0, not -0.5\n");
}

TEST(RouletteWheel, StandaloneRunsItsOwnGenerationCount) {
  Rig rig(std::make_shared<SimpleRandomizer>(2), demeOf({1, 2, 3}), 0.3);
  declareUnsigned(rig.state, "RouletteWheel.ngen", 2);
  ASSERT_TRUE(rig.prepare());
  EXPECT_TRUE(rig.algorithm.runStandalone(rig.state));
  // Three members are reported three times, for the starting deme and after both generations. The
  // heading belongs to a generation's selection, so it appears just twice.
  EXPECT_EQ(countLines(rig.lines(), "deme["), 3u * 3u);
  EXPECT_EQ(countLines(rig.lines(), "Selected:"), 2u);
  EXPECT_NE(rig.state->hallOfFame()->members().at(0), nullptr);
}

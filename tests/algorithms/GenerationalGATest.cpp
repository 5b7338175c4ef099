/*
 * Checks single generations of GenerationalGA on small demes whose individuals are plain counters.
 * Each test builds a rig from a randomizer, a deme and a mutation probability, declares the
 * settings in its state and calls prepare; where that succeeds, advanceDeme follows. Scripted
 * randomizers pin the exact draws, while a seeded one runs many generations to check a rule that
 * must hold whatever is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/AlgorithmRig.h"
#include "support/Demes.h"
#include <vendil/algorithms/GenerationalGA.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/population/Population.h>

using namespace vendil;
using namespace testsupport;

namespace {

using Rig = AlgorithmRig<GenerationalGA>;

void settings(const Rig& rig, std::uint32_t tournament, std::uint32_t elite, std::uint32_t demeSize) {
  declareUnsigned(rig.state, "GenerationalGA.tsize", tournament);
  declareUnsigned(rig.state, "GenerationalGA.elitism", elite);
  declareUnsigned(rig.state, "population.size", demeSize);
}

// Deme 1, 2, 3, tournaments of 2, an elite of 1, mutation 0.5.
//   tournament 1 draws positions 0 and 2: parent 3; tournament 2 positions 1 and 0: parent 2;
//   children 32 (3 crossed with 2) and 23 (2 crossed with 3);
//   mutation draws 0.9 (the first child stays), 0.1 (the second gains 4: 27);
//   the elite 3 takes position 0.
TEST(GenerationalGA, OneGenerationDrawsAndTracesExactly) {
  // The first four integers are the tournament draws, the last is the second child's gain: 23 + 4
  // = 27. It is asked for only after 0.1 falls below 0.5, so it ends the list of calls.
  auto randomizer = scripted({0, 2, 1, 0, 4}, {0.9, 0.1});
  Rig rig(randomizer, demeOf({1, 2, 3}), 0.5);
  settings(rig, 2, 1, 3);
  ASSERT_TRUE(rig.prepare());
  EXPECT_TRUE(rig.algorithm.advanceDeme(rig.state, rig.state->population()->front()));
  EXPECT_EQ(rig.trace.str(), "deme[0]: 3\ndeme[1]: 32\ndeme[2]: 27\n");
  EXPECT_EQ(randomizer->calls, (std::vector<std::string>{"int 0 2", "int 0 2", "int 0 2", "int 0 2", "unit",
                                                         "unit", "int 1 9"}));
  EXPECT_EQ(rig.evaluator->calls, 2) << "the children, not the elite";
  EXPECT_EQ(rig.algorithm.evaluations, 2u);
  // The elite and the children alike must carry the index of their new place.
  for (std::uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(rig.deme()[p]->index, p);
  }
}

TEST(GenerationalGA, TheEliteIsTheBestOfTheOldDemeAndTheBestNeverGetsWorse) {
  for (const std::uint32_t elite : {1u, 3u}) {
    auto randomizer = std::make_shared<SimpleRandomizer>(1);
    randomizer->seed(99);
    Rig rig(randomizer, demeOf({40, 7, 95, 12, 63, 5, 88, 21, 30, 2}), 0.8);
    settings(rig, 2, elite, 10);
    ASSERT_TRUE(rig.prepare());
    for (int generation = 0; generation < 30; ++generation) {
      std::vector<int> before = rig.counters();
      // Sorting through reverse iterators puts the largest first: 95, 88, 63 at the start, which
      // an elite of 3 must bring to positions 0 to 2 in that order.
      std::sort(before.rbegin(), before.rend());
      rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
      const std::vector<int> after = rig.counters();
      ASSERT_EQ(after.size(), 10u);
      EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + elite),
                std::vector<int>(before.begin(), before.begin() + elite))
          << "generation " << generation;
      EXPECT_GE(*std::max_element(after.begin(), after.end()), before.front());
    }
  }
}

TEST(GenerationalGA, AnEliteOfTheWholeDemeKeepsItAndDrawsNothing) {
  auto randomizer = scripted({}, {});
  // The script is empty and a mutation probability of 1 would change any child, so untouched
  // values show that none was bred. The elite comes back best first.
  Rig rig(randomizer, demeOf({1, 5, 3}), 1.0);
  settings(rig, 3, 3, 3);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.counters(), (std::vector<int>{5, 3, 1}));
  EXPECT_TRUE(randomizer->calls.empty());
  EXPECT_EQ(rig.evaluator->calls, 0);
}

// An elite of 3 in a deme of 3 is accepted above, so 4 is the first value refused. The errors
// stream is set before prepare, which writes the message.
TEST(GenerationalGA, RefusesSettingsItCannotRunWith) {
  const struct {
    std::uint32_t tournament, elite;
    const char* message;
  } cases[] = {
      {0, 1, "Error: GenerationalGA.tsize must be at least 1, not 0\n"},
      {2, 4, "Error: GenerationalGA.elitism must be at most population.size 3, not 4\n"},
  };
  for (const auto& c : cases) {
    Rig rig(scripted({}), demeOf({1, 2, 3}), 0.5);
    settings(rig, c.tournament, c.elite, 3);
    std::ostringstream errors;
    rig.state->useErrors(errors);
    EXPECT_FALSE(rig.prepare());
    EXPECT_EQ(errors.str(), c.message);
  }
}

}  // namespace

/*
 * Runs a two-objective genetic algorithm on scripted random draws and checks the resulting deme,
 * draw order, trace and error text. Crossing counters a and b gives 10a + b, and a counter's
 * digits give its objective values, so the fronts can be worked out by hand. The rig scores its
 * starting deme itself; prepare() must then succeed before advance() runs one generation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/AlgorithmRig.h"
#include "support/Demes.h"
#include "support/ScriptedRandomizer.h"
#include <vendil/algorithms/NSGA2.h>
#include <vendil/framework/Registry.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Population.h>

using namespace vendil;
using namespace testsupport;

namespace {

using Rig = AlgorithmRig<NSGA2>;

// Two minimised objectives from a counter's digits: the ones, and 9 less the tens.
class DigitsEval : public EvaluateOp {
 public:
  // Just the last two digits matter: 351 scores 1 from its ones and 9 - 5 = 4 from its tens, so
  // the leading 3 that crossover added changes nothing.
  FitnessP evaluate(const IndividualP& individual) override {
    ++calls;
    const int value = counterOf(individual);
    using Goal = FitnessMulti::Goal;
    return std::make_shared<FitnessMulti>(std::vector<double>{double(value % 10), double(9 - value / 10 % 10)},
                                          std::vector<Goal>{Goal::Minimise, Goal::Minimise});
  }
  int calls = 0;
};

// A rig whose deme of these counters is scored by their digits.
struct DigitsRig : Rig {
  DigitsRig(RandomizerP randomizer, std::initializer_list<double> counters) : Rig(std::move(randomizer), demeOf(counters), 0.0) {
    state->useErrors(errors);
    algorithm.evaluator = digits;
    for (const IndividualP& individual : *state->population()->front()) {
      individual->fitness = digits->evaluate(individual);
    }
    // The starting scores are not the algorithm's work; from zero, a generation of four children
    // must show exactly 4.
    digits->calls = 0;
  }
  bool advance() { return algorithm.advanceDeme(state, state->population()->front()); }

  std::shared_ptr<DigitsEval> digits = std::make_shared<DigitsEval>();
  std::ostringstream errors;
};

}  // namespace

// Parents 12 (2, 8), 21 (1, 7), 33 (3, 6), 5 (5, 9): fronts {21, 33}, {12}, {5}, every crowding
// distance infinite. Tournaments (the first drawn wins a tie):
//   child 0: 12 v 33 -> 33, 21 v 5 -> 21: 351 (1, 4)     child 1: 33 v 33, 5 v 12 -> 12: 342 (2, 5)
//   child 2: 12 v 21 -> 21, 5 v 5: 215 (5, 8)             child 3: 21 v 12 -> 21, 33 v 12 -> 33: 243 (3, 5)
// Together: fronts {351}, {21, 342}, {12, 243}, ...; of the third, whose distances are equal, the first.
TEST(NSGA2, OneGenerationDrawsAndKeepsTheBestFronts) {
  auto randomizer = std::make_shared<ScriptedRandomizer>(
      std::vector<std::int32_t>{0, 2, 1, 3, 2, 2, 3, 0, 0, 1, 3, 3, 1, 0, 2, 0}, std::vector<double>{0.5, 0.5, 0.5, 0.5});
  DigitsRig rig(randomizer, {12, 21, 33, 5});
  ASSERT_TRUE(rig.prepare());
  ASSERT_TRUE(rig.advance());

  EXPECT_EQ(rig.counters(), (std::vector<int>{351, 21, 342, 12}));
  // The traced numbers are the first objective: the ones digits of 351, 21, 342 and 12.
  EXPECT_EQ(rig.trace.str(), "deme[0]: 1\ndeme[1]: 1\ndeme[2]: 2\ndeme[3]: 2\n");
  // A child takes four position draws for its two tournaments and one unit draw for mutation. At
  // probability 0.0 the scripted 0.5 misses, so no mutation amount is drawn.
  const std::vector<std::string> child = {"int 0 3", "int 0 3", "int 0 3", "int 0 3", "unit"};
  std::vector<std::string> expected;
  for (int k = 0; k < 4; ++k) expected.insert(expected.end(), child.begin(), child.end());
  EXPECT_EQ(randomizer->calls, expected);
  EXPECT_EQ(rig.digits->calls, 4) << "the children, in one batch";
  EXPECT_EQ(rig.algorithm.evaluations, 4u);
  for (std::uint32_t p = 0; p < 4; ++p) {
    EXPECT_EQ(rig.deme()[p]->index, p);
  }
  EXPECT_EQ(rig.errors.str(), "");
}

// A malformed reference already fails prepare(). A mismatch in the number of objectives shows only
// in advance(), which has the deme's fitness to compare with.
TEST(NSGA2, ScoresOrAReferenceThatDoNotFitStopTheRunInOneLine) {
  struct Case {
    const char* reference;
    bool severalObjectives;
    bool prepared;
    const char* message;
  };
  const Case table[] = {
      {"", false, true, "Error: NSGA2 needs a problem of several objectives\n"},
      {"1 2 3", true, true, "Error: NSGA2.reference has 3 numbers for 2 objectives\n"},
      {"1 x", true, false, "Error: NSGA2.reference must be numbers separated by blanks, not \"1 x\"\n"},
  };
  for (const Case& c : table) {
    DigitsRig rig(std::make_shared<ScriptedRandomizer>(std::vector<std::int32_t>{}), {12, 21});
    if (!c.severalObjectives) {
      for (const IndividualP& individual : *rig.state->population()->front()) {
        individual->fitness = fitnessOf<FitnessMax>(1);
      }
    }
    rig.state->registry()->declare("NSGA2.reference", std::string(c.reference));
    ASSERT_EQ(rig.prepare(), c.prepared) << c.message;
    if (c.prepared) {
      EXPECT_FALSE(rig.advance()) << c.message;
      EXPECT_TRUE(rig.state->stopRequested()) << c.message;
      // A refused generation must leave the deme as it was.
      EXPECT_EQ(rig.counters(), (std::vector<int>{12, 21})) << c.message;
    }
    // The whole error text is compared, so a message printed twice would fail too.
    EXPECT_EQ(rig.errors.str(), c.message);
  }
}

/*
 * Checks the figures that operate derives from the fitness values of a whole population, and the
 * histories that collect them. Each test of the figures builds demes with known values, places
 * them in a context through stateWith, calls operate and then reads the trace or the histories.
 * The context keeps one StatCalc between calls, so the entry at position n in a history belongs to
 * call n, counted from zero. The last test carries the histories through an XML element into a new
 * StatCalc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>

using namespace vendil;
using namespace testsupport;

namespace {

// Puts ready-made demes straight into the population without initialize, so their fitness values
// stay as given. A null trace means no report is printed; any other stream must outlive the calls
// to operate.
StateP stateWith(std::initializer_list<DemeP> demes, std::ostream* trace) {
  StateP state = counterState(std::make_shared<SimpleRandomizer>(1));
  state->useTrace(trace);
  for (const DemeP& deme : demes) {
    state->population()->push_back(deme);
  }
  return state;
}

}  // namespace

TEST(StatCalc, ReportsMaximumMinimumMeanAndSampleDeviation) {
  std::ostringstream trace;
  // The mean is 2.5 and the squared distances from it add up to 5. Divided by one less than the
  // count, that is 5/3, whose root prints as 1.29099. Neither extreme stands first or last in the
  // list.
  StateP state = stateWith({demeOf({3, 1, 4, 2})}, &trace);
  EXPECT_TRUE(state->statistics()->operate(state));

  EXPECT_EQ(trace.str(),
            "Maksimalna vrijednost fitness funkcije: 4\n"
            "Minimalna vrijednost fitness funkcije: 1\n"
            "Srednja vrijednost: 2.5\n"
            "Iznos standardne devijacije: 1.29099\n");
  const StatCalc& statistics = *state->statistics();
  EXPECT_EQ(statistics.maxHistory(), std::vector<double>{4});
  EXPECT_EQ(statistics.minHistory(), std::vector<double>{1});
  EXPECT_EQ(statistics.meanHistory(), std::vector<double>{2.5});
  ASSERT_EQ(statistics.deviationHistory().size(), 1u);
  // The history keeps the full precision, while the trace shows six digits.
  EXPECT_DOUBLE_EQ(statistics.deviationHistory()[0], std::sqrt(5.0 / 3.0));
}

TEST(StatCalc, OneIndividualHasNoDeviation) {
  StateP state = stateWith({demeOf({6})}, nullptr);
  state->statistics()->operate(state);
  const StatCalc& statistics = *state->statistics();
  EXPECT_EQ(statistics.maxHistory().at(0), 6);
  EXPECT_EQ(statistics.minHistory().at(0), 6);
  EXPECT_EQ(statistics.meanHistory().at(0), 6);
  // The sample deviation divides by the count less one, which is 0 here, so it is not a number. It
  // needs isnan, because such a value is unequal even to itself.
  EXPECT_TRUE(std::isnan(statistics.deviationHistory().at(0)));
}

TEST(StatCalc, MaximumIsNumericalForMinimisedFitness) {
  std::ostringstream trace;
  StateP state = stateWith({demeOf<FitnessMin>({2, 9})}, &trace);
  state->statistics()->operate(state);
  // With FitnessMin the 2 is the better value, yet the report gives 9: the maximum goes by size,
  // not by which fitness outranks the other.
  EXPECT_EQ(linesOf(trace.str()).at(0), "Maksimalna vrijednost fitness funkcije: 9");
}

// Several demes form one list and give one report; a second report describes the population as it
// is then, and every report adds one entry to each history.
TEST(StatCalc, SeveralDemesGiveOneReportPerOperate) {
  std::ostringstream trace;
  StateP state = stateWith({demeOf({1, 2}), demeOf({3, 4})}, &trace);
  state->statistics()->operate(state);
  EXPECT_EQ(linesOf(trace.str()).size(), 4u);
  // The values stand deme by deme, and by position within each deme.
  EXPECT_EQ(state->statistics()->values(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(state->statistics()->meanHistory().at(0), 2.5);

  (*state->population()->front())[0]->fitness->value = 5;
  // The values are collected afresh: 5, 2, 3, 4 give a maximum of 5 and a mean of 14 / 4 = 3.5,
  // while the first entries stay as they were.
  state->statistics()->operate(state);
  EXPECT_EQ(state->statistics()->maxHistory(), (std::vector<double>{4, 5}));
  EXPECT_EQ(state->statistics()->meanHistory().at(1), 3.5);
  EXPECT_EQ(linesOf(trace.str()).size(), 8u);
}

TEST(StatCalc, CountsEachIndividualOnceWhateverItsGenotypes) {
  DemeP deme = demeOf({1, 3});
  for (const IndividualP& individual : *deme) {
    // Gives each individual a second genotype; counting by genotype would list 1, 1, 3, 3.
    individual->push_back(std::make_shared<Counter>());
  }
  StateP state = stateWith({deme}, nullptr);
  state->statistics()->operate(state);
  EXPECT_EQ(state->statistics()->values(), (std::vector<double>{1, 3}));
}

// The history travels in a checkpoint: every figure comes back to the last bit, not-a-number too,
// and an element of another kind changes nothing.
TEST(StatCalc, HistoryReadsBackExactly) {
  // Neither 0.1 nor one third has an exact binary form, so figures written with too few digits
  // would come back changed.
  StateP state = stateWith({demeOf({0.1, 1.0 / 3.0, 7})}, nullptr);
  state->statistics()->operate(state);
  // Leaves one individual, so the second report adds a deviation that is not a number.
  state->population()->front()->resize(1);
  state->statistics()->operate(state);
  XmlElement element;
  state->statistics()->writeHistory(element);

  StatCalc restored;
  ASSERT_TRUE(restored.readHistory(element));
  const StatCalc& original = *state->statistics();
  EXPECT_EQ(restored.maxHistory(), original.maxHistory());
  EXPECT_EQ(restored.minHistory(), original.minHistory());
  EXPECT_EQ(restored.meanHistory(), original.meanHistory());
  ASSERT_EQ(restored.deviationHistory().size(), 2u);
  // The deviations are compared one by one, since the not-a-number entry would make two equal
  // histories compare as different.
  EXPECT_EQ(restored.deviationHistory()[0], original.deviationHistory()[0]);
  EXPECT_TRUE(std::isnan(restored.deviationHistory()[1]));

  StatCalc untouched;
  EXPECT_FALSE(untouched.readHistory(XmlElement::createTopElement("HallOfFame")));
  // Three of the four figures are good; the stray text after the number in Max is enough to refuse
  // the whole element.
  EXPECT_FALSE(
      untouched.readHistory(parseText("<StatCalc><Max>1 x</Max><Min>1</Min><Mean>1</Mean>"
                                      "<Deviation>1</Deviation></StatCalc>")));
  EXPECT_TRUE(untouched.maxHistory().empty());
}

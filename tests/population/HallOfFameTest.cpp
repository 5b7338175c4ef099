/*
 * Checks which individuals the hall of fame keeps as a population changes. Most tests build demes
 * by hand and let operate() look through them; some then change individuals and call it again.
 * With one value per score there is a single member, the best seen; with several objectives there
 * is a front of non-dominated members, limited by the size of the population. The members are
 * copies, so later changes to the population do not reach them. The remaining tests write the
 * result as XML and read a front back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include "support/XmlRoundTrip.h"
#include <vendil/population/Deme.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Population.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/xml/xmlparser.h>

using namespace vendil;
using namespace testsupport;

namespace {

// A context whose population is the given demes, built by hand.
StateP stateWith(std::initializer_list<DemeP> demes) {
  StateP state = counterState(std::make_shared<SimpleRandomizer>(1));
  for (const DemeP& deme : demes) {
    state->population()->push_back(deme);
  }
  return state;
}

// Asks for the first member with at(), which throws if there is none, so operate() has to come
// first.
const IndividualP& member(const StateP& state) { return state->hallOfFame()->members().at(0); }

}  // namespace

TEST(HallOfFame, FirstOperateKeepsACopyOfTheBest) {
  StateP state = stateWith({demeOf({3, 8, 5})});
  EXPECT_TRUE(state->hallOfFame()->operate(state));

  const IndividualP& best = (*state->population()->front())[1];
  ASSERT_NE(member(state), nullptr);
  EXPECT_NE(member(state), best);
  EXPECT_EQ(member(state)->fitness->value, 8);

  // Changing both the number and the score of the original would show up in a copy that shared
  // either part.
  counterOf(best) = 99;
  best->fitness->value = 99;
  EXPECT_EQ(counterOf(member(state)), 8);
  EXPECT_EQ(member(state)->fitness->value, 8);
}

TEST(HallOfFame, OnlyAStrictlyBetterIndividualReplacesTheMember) {
  StateP state = stateWith({demeOf({3, 8})});
  state->hallOfFame()->operate(state);
  // Copied and not bound as a reference, which could follow the member when it is replaced.
  // Holding the pointer also keeps the old object alive, so its address cannot be reused and make
  // the comparison pass by chance.
  const IndividualP kept = member(state);

  (*state->population()->front())[0] = individualOf(8, 100);  // equal: the member found first stays
  state->hallOfFame()->operate(state);
  EXPECT_EQ(member(state), kept);

  (*state->population()->front())[0] = individualOf(9, 200);
  state->hallOfFame()->operate(state);
  EXPECT_EQ(counterOf(member(state)), 200);
}

TEST(HallOfFame, AmongEqualBestTheLaterOneIsCopiedFirst) {
  auto first = demeOf({7, 2});
  auto second = demeOf({1, 7});
  // The two best score 7 alike; the number 42 tells which one was copied. Ties here go to the
  // later one, whereas a member already held stays on a tie.
  counterOf((*second)[1]) = 42;
  StateP state = stateWith({first, second});
  state->hallOfFame()->operate(state);
  EXPECT_EQ(counterOf(member(state)), 42) << "all demes are searched, the last of equals wins";
}

TEST(HallOfFame, FollowsTheFitnessClass) {
  StateP state = stateWith({demeOf<FitnessMin>({4, 2, 6})});
  state->hallOfFame()->operate(state);
  EXPECT_EQ(member(state)->fitness->value, 2);

  (*state->population()->front())[2] = individualOf<FitnessMin>(1, 1);
  state->hallOfFame()->operate(state);
  EXPECT_EQ(member(state)->fitness->value, 1);
}

TEST(HallOfFame, WritesOneIndividualUnderSizeOne) {
  StateP state = stateWith({demeOf({3, 8})});
  state->hallOfFame()->operate(state);
  XmlElement element;
  state->hallOfFame()->write(element);

  EXPECT_STREQ(element.elementName(), "HallOfFame");
  EXPECT_STREQ(element.attributeValue("size"), "1");
  ASSERT_EQ(element.childCount(), 1);
  EXPECT_STREQ(element.childAt(0).elementName(), "Individual");
  EXPECT_STREQ(element.childAt(0).childAt(0).attributeValue("value"), "8");
}

TEST(HallOfFame, BeforeAnyOperateWritesNoMember) {
  HallOfFame hallOfFame;
  XmlElement element;
  hallOfFame.write(element);
  EXPECT_STREQ(element.elementName(), "HallOfFame");
  EXPECT_EQ(element.childCount(), 0);
}

namespace {

// An individual of no genotypes, known by its objectives.
IndividualP scored(double f1, double f2) {
  auto individual = std::make_shared<Individual>();
  using Goal = FitnessMulti::Goal;
  individual->fitness = std::make_shared<FitnessMulti>(std::vector<double>{f1, f2},
                                                       std::vector<Goal>{Goal::Minimise, Goal::Minimise});
  return individual;
}

DemeP demeOfScores(std::initializer_list<IndividualP> members) {
  auto deme = std::make_shared<Deme>();
  for (const IndividualP& individual : members) {
    individual->index = static_cast<std::uint32_t>(deme->size());
    deme->push_back(individual);
  }
  deme->nominalSize = static_cast<std::uint32_t>(deme->size());
  return deme;
}

std::vector<double> firstObjectives(const std::vector<IndividualP>& individuals) {
  std::vector<double> values;
  for (const IndividualP& individual : individuals) {
    values.push_back(individual->fitness->value);
  }
  return values;
}

}  // namespace

// Several objectives: the members are copies of the non-dominated individuals seen, one per objective
// vector (the one kept longest), members before newcomers.
TEST(HallOfFame, ScoresOfSeveralObjectivesKeepTheNonDominatedFront) {
  // (3, 4) falls to (2, 3), which is better in both, and the second (2, 3) is a twin; (1, 5) and
  // (2, 3) remain.
  StateP state = stateWith({demeOfScores({scored(1, 5), scored(2, 3), scored(3, 4), scored(2, 3)})});
  const HallOfFameP& hallOfFame = state->hallOfFame();
  hallOfFame->operate(state);
  EXPECT_TRUE(hallOfFame->holdsFront());
  EXPECT_EQ(firstObjectives(hallOfFame->members()), (std::vector<double>{1, 2}));
  EXPECT_NE(hallOfFame->members()[0], (*state->population()->front())[0]);
  const IndividualP kept = hallOfFame->members()[0];

  *state->population()->front() = *demeOfScores({scored(0, 6), scored(1.5, 2.5), scored(9, 9), scored(1, 5)});
  // (1.5, 2.5) displaces the member (2, 3), (0, 6) joins, (9, 9) is dominated and (1, 5) is
  // already held. The old member comes before the newcomers: 1, then 0 and 1.5.
  hallOfFame->operate(state);
  EXPECT_EQ(firstObjectives(hallOfFame->members()), (std::vector<double>{1, 0, 1.5}));
  EXPECT_EQ(hallOfFame->members()[0], kept);

  // As many as the population holds: the most crowded goes.
  *state->population()->front() = *demeOfScores({scored(3, 0), scored(9, 9)});
  // The population now holds 2, while (1, 5), (0, 6), (1.5, 2.5) and (3, 0) do not dominate each
  // other. The ends (0, 6) and (3, 0) remain, as they have the extreme values of both objectives.
  hallOfFame->operate(state);
  EXPECT_EQ(firstObjectives(hallOfFame->members()), (std::vector<double>{0, 3}));
}

TEST(HallOfFame, AFrontIsWrittenWithItsSizeAndReadBackExactly) {
  StateP state = stateWith({demeOfScores({scored(1, 5), scored(1.0 / 3, 7), scored(2, 3)})});
  state->hallOfFame()->operate(state);
  const std::string written = writtenBy(*state->hallOfFame(), &HallOfFame::writeExact);
  XmlElement element;
  state->hallOfFame()->write(element);
  EXPECT_STREQ(element.attributeValue("size"), "3");
  EXPECT_EQ(element.childCount(), 3);

  HallOfFame read;
  ASSERT_TRUE(read.read(reparsed(elementOf(written)), *(*state->population()->front())[0]));
  EXPECT_TRUE(read.holdsFront());
  EXPECT_EQ(writtenBy(read, &HallOfFame::writeExact), written);
  std::string wrongSize = written;
  // 8 is the length of size="3" with its quotes. The element then claims 2 members but carries 3,
  // which read() refuses.
  wrongSize.replace(wrongSize.find("size=\"3\""), 8, "size=\"2\"");
  EXPECT_FALSE(read.read(elementOf(wrongSize), *(*state->population()->front())[0]));
}

#include <gtest/gtest.h>

#include <memory>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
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

const IndividualP& member(const StateP& state) { return state->hallOfFame()->members().at(0); }

}  // namespace

TEST(HallOfFame, FirstOperateKeepsACopyOfTheBest) {
  StateP state = stateWith({demeOf({3, 8, 5})});
  EXPECT_TRUE(state->hallOfFame()->operate(state));

  const IndividualP& best = (*state->population()->front())[1];
  ASSERT_NE(member(state), nullptr);
  EXPECT_NE(member(state), best);
  EXPECT_EQ(member(state)->fitness->value, 8);

  counterOf(best) = 99;
  best->fitness->value = 99;
  EXPECT_EQ(counterOf(member(state)), 8);
  EXPECT_EQ(member(state)->fitness->value, 8);
}

TEST(HallOfFame, OnlyAStrictlyBetterIndividualReplacesTheMember) {
  StateP state = stateWith({demeOf({3, 8})});
  state->hallOfFame()->operate(state);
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

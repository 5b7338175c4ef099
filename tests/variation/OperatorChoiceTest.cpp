/*
 * Checks how OperatorChoice turns a text such as "sbx:0.75" into shares, and then a scripted draw
 * into an operator's position in the names list. read comes first and tells whether the text is
 * acceptable; choose then takes one draw when the outcome is open and none when it is certain. A
 * refused text must leave its message on the given stream and the choice inactive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Context.h"
#include <vendil/variation/OperatorChoice.h>

using namespace vendil;
using namespace testsupport;

namespace {

// choose answers with a position in this list, so sbx is 0 and blx is 1 whichever of them the text
// names first.
const std::vector<std::string> names = {"sbx", "blx", ""};

// The operator chosen for each raw draw (fraction raw / 32768), -1 for none.
std::vector<int> choices(const OperatorChoice& choice, const std::vector<std::int32_t>& raws) {
  auto draws = scripted(raws);
  std::vector<int> chosen;
  for (std::size_t i = 0; i < raws.size(); ++i) {
    const std::optional<std::size_t> c = choice.choose(*draws);
    chosen.push_back(c ? static_cast<int>(*c) : -1);
  }
  // Pins one draw per choice: an extra draw fails inside the scripted source, and a missing one
  // leaves the script unexhausted.
  EXPECT_TRUE(draws->exhausted());
  return chosen;
}

TEST(OperatorChoice, SharesSplitTheDrawsInTheOrderTheTextNamesThem) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> raws;
    std::vector<int> chosen;
  };
  // A share's upper end is exclusive: with sbx at 0.75 the bound is 0.75 * 32768 = 24576, so raw
  // 24575 still picks sbx and 24576 does not. For the same reason a share of 0 takes nothing, even
  // at raw 0.
  const std::vector<Case> cases = {
      // A share below 1 leaves the rest of the calls to no operator.
      {"sbx:0.75", {0, 24575, 24576, 32767}, {0, 0, -1, -1}},
      // Unshared entries split what the shared ones leave.
      {"blx:0.5, sbx", {16383, 16384, 32767}, {1, 0, 0}},
      {"sbx blx", {16383, 16384}, {0, 1}},
      {"blx:0.25 sbx:0.25", {8191, 8192, 16384}, {1, 0, -1}},
      {"sbx:0 blx", {0, 32767}, {1, 1}},
  };
  for (const Case& c : cases) {
    OperatorChoice choice;
    std::ostringstream errors;
    ASSERT_TRUE(choice.read("crossover", c.text, names, errors)) << errors.str();
    EXPECT_TRUE(choice.active());
    EXPECT_EQ(choices(choice, c.raws), c.chosen) << c.text;
  }
}

TEST(OperatorChoice, ACertainChoiceDrawsNothingAndAnEmptyTextChoosesNothing) {
  for (const char* text : {"blx", " blx:1 "}) {
    OperatorChoice choice;
    std::ostringstream errors;
    ASSERT_TRUE(choice.read("crossover", text, names, errors));
    auto draws = scripted({});
    EXPECT_EQ(choice.choose(*draws), std::optional<std::size_t>(1));
    EXPECT_TRUE(draws->calls.empty());
  }
  // A text of separators alone is accepted, yet leaves the choice inactive.
  OperatorChoice none;
  std::ostringstream errors;
  EXPECT_TRUE(none.read("crossover", " , ", names, errors));
  EXPECT_FALSE(none.active());
}

TEST(OperatorChoice, RefusesAWrongTextWithOneLineNamingTheKey) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"sbx:0.5 pmx", "Error: mutation: unknown operator \"pmx\" (known: sbx, blx)\n"},
      {":0.5", "Error: mutation: unknown operator \"\" (known: sbx, blx)\n"},
      {"sbx sbx:0.1", "Error: mutation: operator \"sbx\" is named twice\n"},
      {"sbx:1.5", "Error: mutation: the share of \"sbx\" must be a number from 0 to 1, not \"1.5\"\n"},
      {"sbx:", "Error: mutation: the share of \"sbx\" must be a number from 0 to 1, not \"\"\n"},
      {"sbx:0.7 blx:0.4", "Error: mutation: the shares add up to 1.1, more than 1\n"},
  };
  for (const auto& c : cases) {
    OperatorChoice choice;
    std::ostringstream errors;
    EXPECT_FALSE(choice.read("mutation", c.text, names, errors));
    EXPECT_EQ(errors.str(), c.message);
    // Holds even when an earlier entry was good, as sbx:0.5 is before the unknown pmx.
    EXPECT_FALSE(choice.active());
  }
}

}  // namespace

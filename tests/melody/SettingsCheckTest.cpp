// The settings a melody run accepts, the same for the window and the composer.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "melody/Composer.h"
#include "melody/SettingsCheck.h"

namespace tavrel {
namespace {

// Within a field the form is judged before the range. A text such as "nan" does read as a real
// number, so it is refused for lying outside the unit interval and not for its form.
TEST(SettingsCheck, RefusesTheFirstUnusableTextInFieldOrder) {
  using R = SettingsRefusal;
  // The first field at fault decides: {"0", "-1", "x"} is wrong in all three fields and reports
  // only the population. 4294967295 is refused as a population, though the next test accepts it as
  // a number of generations.
  const struct {
    SettingsTexts texts;
    R refusal;
  } cases[] = {
      {{"", "30", "0.3"}, R::populationNotWhole},
      {{"3.5", "30", "0.3"}, R::populationNotWhole},
      {{"0", "-1", "x"}, R::populationBelowOne},
      {{"-5", "30", "0.3"}, R::populationBelowOne},
      {{"4294967296", "30", "0.3"}, R::populationBeyondMemory},
      {{"4294967295", "30", "0.3"}, R::populationBeyondMemory},
      {{"30", "abc", "0.3"}, R::generationsNotWhole},
      {{"30", "-1", "nan"}, R::generationsNegative},
      {{"30", "4294967296", "0.3"}, R::generationsBeyondRange},
      {{"30", "30", ""}, R::mutationNotReal},
      {{"30", "30", "0,3,1"}, R::mutationNotReal},
      {{"30", "30", "0.3,1"}, R::mutationNotReal},
      {{"30", "30", ","}, R::mutationNotReal},
      {{"30", "30", "nan"}, R::mutationOutsideUnit},
      {{"30", "30", "inf"}, R::mutationOutsideUnit},
      {{"30", "30", "5"}, R::mutationOutsideUnit},
      {{"30", "30", "-0.1"}, R::mutationOutsideUnit},
      {{"30", "30", "1.0000001"}, R::mutationOutsideUnit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.populationSize + " | " + c.texts.generations + " | " + c.texts.mutationProbability);
    ComposeSettings settings;
    // No row holds a population of 7, so a row such as {"30", "abc", "0.3"} would show 30 here if
    // the population were stored before the later fields were checked.
    settings.populationSize = 7;
    EXPECT_EQ(readSettings(c.texts, settings), c.refusal);
    EXPECT_EQ(settings.populationSize, 7u) << "a refusal changes no setting";
  }
}

TEST(SettingsCheck, AcceptsTheEdgesOfEachRangeAndKeepsTheOtherSettings) {
  ComposeSettings settings;
  settings.seed = 5;
  // An empty optional means accepted. Leading blanks and a plus sign are allowed, and both ends of
  // the unit interval belong to it.
  EXPECT_EQ(readSettings({" 1", "0", "1"}, settings), std::nullopt);
  EXPECT_EQ(settings.populationSize, 1u);
  EXPECT_EQ(settings.generations, 0u);
  EXPECT_EQ(settings.mutationProbability, 1.0);
  EXPECT_EQ(readSettings({"+40", "4294967295", "-0"}, settings), std::nullopt);
  EXPECT_EQ(settings.populationSize, 40u);
  EXPECT_EQ(settings.generations, 4294967295u);
  EXPECT_EQ(settings.mutationProbability, 0.0);
  // The seed is not among the texts, so it has to outlast both reads.
  EXPECT_EQ(settings.seed, 5);
}

TEST(SettingsCheck, ReadsADecimalCommaAsThePoint) {
  for (const auto& [text, value] :
       std::vector<std::pair<std::string, double>>{{"0,3", 0.3}, {" ,5", 0.5}, {"1,0", 1.0}, {"3e-1", 0.3}}) {
    // Settings are made anew for each text, so no value can be left over from the one before. The
    // comparison is exact: "0,3" must give the very double that the literal 0.3 gives.
    ComposeSettings settings;
    EXPECT_EQ(readSettings({"30", "30", text}, settings), std::nullopt) << text;
    EXPECT_EQ(settings.mutationProbability, value) << text;
  }
}

}  // namespace
}  // namespace tavrel

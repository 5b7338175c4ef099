/*
 * Checks that a style's printed name finds the same style again, and that the factory builds the
 * evaluator class belonging to each style.
 */
#include "melody/MelodyStyle.h"

#include <memory>

#include <gtest/gtest.h>

#include "melody/MelodicEval.h"
#include "melody/NoteVectorEval.h"

namespace {

TEST(MelodyStyle, EveryStyleIsFoundByItsNameAndMakesItsEvaluator) {
  EXPECT_STREQ(tavrel::styleName(tavrel::melodyStyles[0]), "intervals");  // the default comes first
  for (const tavrel::MelodyStyle style : tavrel::melodyStyles) {
    EXPECT_EQ(tavrel::styleNamed(tavrel::styleName(style)), style);
  }
  // Lookup is exact: a capital, a trailing space or a missing last letter makes the name unknown.
  for (const char* unknown : {"", "Melodic", "melodic ", "interval"}) {
    EXPECT_FALSE(tavrel::styleNamed(unknown)) << unknown;
  }
  EXPECT_NE(std::dynamic_pointer_cast<tavrel::NoteVectorEval>(
                tavrel::makeEvaluator(tavrel::MelodyStyle::intervals)),
            nullptr);
  EXPECT_NE(
      std::dynamic_pointer_cast<tavrel::MelodicEval>(tavrel::makeEvaluator(tavrel::MelodyStyle::melodic)),
      nullptr);
}

}  // namespace

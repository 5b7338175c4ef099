#include "melody/Pitch.h"

#include <gtest/gtest.h>

namespace {

// The pitch each index has on the staff: a treble staff from the A below middle C up to the G
// above the top line, in A minor.
TEST(Pitch, EveryIndexSoundsAndIsWrittenAsTheStaffShowsIt) {
  const struct {
    int key;
    char step;
    int octave;
  } expected[] = {{57, 'A', 3}, {59, 'B', 3}, {60, 'C', 4}, {62, 'D', 4}, {64, 'E', 4},
                  {65, 'F', 4}, {67, 'G', 4}, {69, 'A', 4}, {71, 'B', 4}, {72, 'C', 5},
                  {74, 'D', 5}, {76, 'E', 5}, {77, 'F', 5}, {79, 'G', 5}};
  for (std::int8_t index = 0; index < 14; ++index) {
    const auto& pitch = expected[index];
    EXPECT_EQ(tavrel::midiKey(index), pitch.key) << int(index);
    EXPECT_EQ(tavrel::notatedPitch(index).step, pitch.step) << int(index);
    EXPECT_EQ(tavrel::notatedPitch(index).octave, pitch.octave) << int(index);
  }
}

}  // namespace

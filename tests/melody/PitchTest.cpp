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
    EXPECT_EQ(tavrel::midiKey(tavrel::Key{}, index), pitch.key) << int(index);
    EXPECT_EQ(tavrel::notatedPitch(tavrel::Key{}, index).step, pitch.step) << int(index);
    EXPECT_EQ(tavrel::notatedPitch(tavrel::Key{}, index).octave, pitch.octave) << int(index);
  }
}

// Other keys: the pitch, its spelling on the staff and the name the composer prints.
TEST(Pitch, NotesOfOtherKeysAreSpelledByTheKeysLetters) {
  using tavrel::Mode;
  struct Case {
    tavrel::Key key;
    std::int8_t index;
    int midi;
    char step;
    int alter;
    int octave;
    int staffStep;
    const char* name;
  };
  const Case cases[] = {
      {{9, Mode::harmonicMinor}, 6, 68, 'G', 1, 4, 6, "g#1"},  // the leading tone
      {{9, Mode::harmonicMinor}, 13, 80, 'G', 1, 5, 13, "g#2"},
      {{5, Mode::major}, 3, 70, 'B', -1, 4, 8, "a#2"},      // b-flat, named by its pitch
      {{1, Mode::major}, 0, 61, 'D', -1, 4, 3, "c#1"},      // c# major written in d-flat
      {{7, Mode::mixolydian}, 0, 55, 'G', 0, 3, -1, "g0"},  // below a1
      {{6, Mode::major}, 6, 77, 'E', 1, 5, 11, "f2"},       // e#
      {{11, Mode::naturalMinor}, 13, 81, 'A', 0, 5, 14, "a3"},
  };
  for (const Case& c : cases) {
    const tavrel::NotatedPitch pitch = tavrel::notatedPitch(c.key, c.index);
    const std::string label = std::string(c.name) + " in " + tavrel::tonicName(c.key.tonic);
    EXPECT_EQ(tavrel::midiKey(c.key, c.index), c.midi) << label;
    EXPECT_EQ(pitch.step, c.step) << label;
    EXPECT_EQ(pitch.alter, c.alter) << label;
    EXPECT_EQ(pitch.octave, c.octave) << label;
    EXPECT_EQ(tavrel::staffStep(pitch), c.staffStep) << label;
    EXPECT_EQ(tavrel::noteName(c.key, c.index), c.name) << label;
  }
}

// In every key each of the 14 names reads back as its own index; names of other keys are refused.
TEST(Pitch, EveryKeysNamesReadBack) {
  for (int tonic = 0; tonic < tavrel::pitchClasses; ++tonic) {
    for (const tavrel::Mode mode : tavrel::modes) {
      const tavrel::Key key{tonic, mode};
      for (std::int8_t index = 0; index < 14; ++index) {
        EXPECT_EQ(tavrel::noteIndexNamed(tavrel::noteName(key, index), key), index)
            << tonic << " " << int(index);
      }
    }
  }
  EXPECT_EQ(tavrel::noteNamesText({0, 7, 13}), "a1 a2 g2 ");
  EXPECT_EQ(tavrel::noteNamesText({0, 6, 7}, {9, tavrel::Mode::harmonicMinor}), "a1 g#1 a2 ");
  EXPECT_FALSE(tavrel::noteIndexNamed("g#1"));
  EXPECT_FALSE(tavrel::noteIndexNamed("a1", {0, tavrel::Mode::major}));
}

}  // namespace

/*
 * Checks how a key, a tonic pitch class paired with a mode, turns into scale pitches, a signature,
 * a tonic step and a tonic MIDI key. The default key is pinned first, then a table of keys in
 * every mode tried, then the alteration of single steps, and last the reading of names. The tests
 * share no state, so they can run in any order.
 */
#include "melody/Key.h"

#include <gtest/gtest.h>

#include "melody/NoteVector.h"

namespace {

TEST(Key, TheDefaultIsANaturalMinorOnTheScaleOfTheMelody) {
  const tavrel::Key key;
  EXPECT_TRUE(tavrel::isDefaultKey(key));
  EXPECT_EQ(tavrel::keyPitches(key), tavrel::scalePitches);
  EXPECT_EQ(tavrel::keySignature(key), 0);
  EXPECT_EQ(tavrel::tonicMidiKey(key), 57);
  // Each of these two keys differs from the default in one member only, so both mode and tonic
  // have to count in the comparison.
  EXPECT_FALSE(tavrel::isDefaultKey({9, tavrel::Mode::harmonicMinor}));
  EXPECT_FALSE(tavrel::isDefaultKey({0, tavrel::Mode::naturalMinor}));
}

// Each mode's scale, signature and tonic step for a tonic the signature spells as written, and
// those the fewest accidentals spell otherwise (a# minor as b-flat minor, c# major as d-flat).
TEST(Key, EachKeyHasItsScaleSignatureAndTonic) {
  struct Case {
    tavrel::Key key;
    // Semitones above the tonic, not above C: all the major rows therefore hold the same seven
    // numbers.
    std::array<std::int8_t, 7> lowerOctave;
    // Sharps count up from 0 and flats down. The mode matters as well as the tonic: on 5, lydian
    // gives 0 and major -1.
    int signature;
    int tonicStep;  // 0 = C
    // In these rows tonics 0 to 6 lie at 60 + tonic and 7 to 11 at 48 + tonic, so g is 55 and f#
    // is 66.
    int tonicKey;
  };
  using tavrel::Mode;
  const Case cases[] = {
      {{9, Mode::harmonicMinor}, {0, 2, 3, 5, 7, 8, 11}, 0, 5, 57},
      {{0, Mode::major}, {0, 2, 4, 5, 7, 9, 11}, 0, 0, 60},
      {{2, Mode::dorian}, {0, 2, 3, 5, 7, 9, 10}, 0, 1, 62},
      {{4, Mode::phrygian}, {0, 1, 3, 5, 7, 8, 10}, 0, 2, 64},
      {{5, Mode::lydian}, {0, 2, 4, 6, 7, 9, 11}, 0, 3, 65},
      {{7, Mode::mixolydian}, {0, 2, 4, 5, 7, 9, 10}, 0, 4, 55},
      {{11, Mode::naturalMinor}, {0, 2, 3, 5, 7, 8, 10}, 2, 6, 59},
      {{5, Mode::major}, {0, 2, 4, 5, 7, 9, 11}, -1, 3, 65},
      {{6, Mode::major}, {0, 2, 4, 5, 7, 9, 11}, 6, 3, 66},           // f#, not g-flat
      {{10, Mode::naturalMinor}, {0, 2, 3, 5, 7, 8, 10}, -5, 6, 58},  // written b-flat minor
      {{1, Mode::major}, {0, 2, 4, 5, 7, 9, 11}, -5, 1, 61},          // written d-flat major
      {{8, Mode::naturalMinor}, {0, 2, 3, 5, 7, 8, 10}, 5, 4, 56},    // g# minor
  };
  for (const Case& c : cases) {
    const auto pitches = tavrel::keyPitches(c.key);
    const std::string name = std::string(tavrel::tonicName(c.key.tonic)) + " " + tavrel::modeName(c.key.mode);
    for (std::size_t degree = 0; degree < 7; ++degree) {
      EXPECT_EQ(pitches[degree], c.lowerOctave[degree]) << name;
      // The upper octave repeats the lower: in major, degree 2 is 4 and degree 9 is 16.
      EXPECT_EQ(pitches[degree + 7], c.lowerOctave[degree] + 12) << name;
    }
    EXPECT_EQ(tavrel::keySignature(c.key), c.signature) << name;
    EXPECT_EQ(tavrel::tonicStep(c.key), c.tonicStep) << name;
    EXPECT_EQ(tavrel::tonicMidiKey(c.key), c.tonicKey) << name;
  }
}

TEST(Key, SignaturesAlterTheirStepsInOrder) {
  // Two sharps: f and c; five flats: b, e, a, d, g.
  const tavrel::Key hMinor{11, tavrel::Mode::naturalMinor};
  const tavrel::Key bFlatMinor{10, tavrel::Mode::naturalMinor};
  std::string sharps, flats;
  for (const char step : std::string("CDEFGAB")) {
    sharps += std::to_string(tavrel::signatureAlter(hMinor, step));
    flats += std::to_string(tavrel::signatureAlter(bFlatMinor, step));
  }
  EXPECT_EQ(sharps, "1001000");
  // The numbers are joined without separators: read 0, -1, -1, 0, -1, -1, -1 for C to B, leaving
  // only C and F unaltered.
  EXPECT_EQ(flats, "0-1-10-1-1-1");
}

TEST(Key, NamesReadBackAndOthersAreRefused) {
  for (int tonic = 0; tonic < tavrel::pitchClasses; ++tonic) {
    EXPECT_EQ(tavrel::tonicNamed(tavrel::tonicName(tonic)), tonic);
  }
  for (const tavrel::Mode mode : tavrel::modes) {
    EXPECT_EQ(tavrel::modeNamed(tavrel::modeName(mode)), mode);
  }
  // The trailing blank in the last entry must not be trimmed away before matching.
  for (const char* other : {"", "b", "H", "es", "cis", "a "}) {
    EXPECT_FALSE(tavrel::tonicNamed(other)) << other;
  }
  for (const char* other : {"", "Minor", "aeolian", "natural"}) {
    EXPECT_FALSE(tavrel::modeNamed(other)) << other;
  }
}

}  // namespace

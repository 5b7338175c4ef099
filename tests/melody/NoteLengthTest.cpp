/*
 * Checks the text form of notes with lengths in both directions: one written note is read into an
 * index, a length and a flag, and a whole melody is written as names each followed by a space.
 */
#include "melody/NoteLength.h"

#include "melody/Pitch.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteLength, WrittenNotesReadTheirSuffixes) {
  struct Case {
    const char* text;
    bool read;
    std::int8_t note;
    std::int8_t length;
    bool lengthGiven;
  };
  const Case cases[] = {
      {"e1", true, 4, tavrel::quarter, false},      {"e1:8", true, 4, tavrel::eighth, true},
      {"e1:4", true, 4, tavrel::quarter, true},     {"c2:4.", true, 9, tavrel::dottedQuarter, true},
      {"a1:2", true, 0, tavrel::half, true},        {"e1:", false, 0, 0, false},
      {"e1:16", false, 0, 0, false},                {"e1:2.", false, 0, 0, false},
      {"x1:8", false, 0, 0, false},                 {":8", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const auto written = tavrel::writtenNote(c.text);
    ASSERT_EQ(written.has_value(), c.read) << c.text;
    // Refused texts carry no value, so the field checks below must be skipped for them.
    if (!written) continue;
    EXPECT_EQ(written->note, c.note) << c.text;
    EXPECT_EQ(written->length, c.length) << c.text;
    EXPECT_EQ(written->lengthGiven, c.lengthGiven) << c.text;
  }
}

TEST(NoteLength, MelodyTextWritesQuartersBareAndReadsBack) {
  const std::vector<std::int8_t> notes = {4, 2, 7, 0, 1};
  const std::vector<std::int8_t> lengths = {1, 1, 2, 3, 1};
  const std::string text = tavrel::melodyText(notes, lengths);
  // Lengths count eighths: 2 is a quarter and gets no suffix, so index 7 prints as plain a2, while
  // 3 prints as :4. with its dot.
  EXPECT_EQ(text, "e1:8 c1:8 a2 a1:4. h1:8 ");
  EXPECT_EQ(tavrel::melodyText(notes, {}), "e1 c1 a2 a1 h1 ");
  EXPECT_EQ(tavrel::melodyText(notes, {}, {2, tavrel::Mode::major}), tavrel::noteNamesText(notes, {2, tavrel::Mode::major}));
  EXPECT_EQ(tavrel::melodyText({3}, {4}), "d1:2 ");
}

}  // namespace

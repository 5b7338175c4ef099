// The staff drawn into a memory bitmap, without the note pictures (plain heads): the key's signature
// after the clef and the accidentals the signature does not give, found as dark pixels off the
// staff lines.
#include "gui/StaffDrawing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "melody/NoteLength.h"

namespace {

wxImage drawn(const std::vector<std::int8_t>& notes, const tavrel::Key& key,
              const std::vector<std::int8_t>& lengths = {}) {
  wxBitmap surface(tavrel::staffPictureWidth, tavrel::staffPictureHeight, 24);
  {
    wxMemoryDC dc(surface);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    tavrel::drawStaff(dc, tavrel::StaffPictures{}, notes, key, lengths);
  }
  return surface.ConvertToImage();
}

// Dark pixels in the columns from left to right (both included), off the five staff lines, in the
// rows from top to bottom (all rows when not given).
int darkOffTheLines(const wxImage& image, int left, int right, int top = 0, int bottom = -1) {
  if (bottom < 0) bottom = image.GetHeight() - 1;
  int dark = 0;
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) {
      const bool onALine = y >= 50 && y <= 98 && (y - 50) % 12 == 0;
      dark += !onALine && image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 384;
    }
  }
  return dark;
}

TEST(StaffDrawing, AKeySignatureStandsAfterTheClef) {
  struct Case {
    tavrel::Key key;
    int accidentals;
  };
  const Case cases[] = {
      {{}, 0},
      {{0, tavrel::Mode::major}, 0},
      {{11, tavrel::Mode::naturalMinor}, 2},
      {{5, tavrel::Mode::major}, 1},
      {{6, tavrel::Mode::major}, 6},
  };
  for (const Case& c : cases) {
    const wxImage image = drawn({}, c.key);
    // Each accidental is 8 pixels wide about its centre, the first centred at x = 48.
    for (int i = 0; i < 7; ++i) {
      const int inSlot = darkOffTheLines(image, 45 + 8 * i, 51 + 8 * i);
      EXPECT_EQ(inSlot > 0, i < c.accidentals) << tavrel::tonicName(c.key.tonic) << " slot " << i;
    }
  }
}

// The raised seventh of harmonic minor (g#) gets a sharp before it (left of where a ledger line would
// begin); the same melody in natural minor
// gets none, and neither does the c# that h minor's signature gives.
TEST(StaffDrawing, AccidentalsStandBeforeTheNotesTheSignatureDoesNotGive) {
  const std::vector<std::int8_t> notes = {0, 0, 0, 0, 6, 0, 0, 0};  // the fifth note, at x = 260
  const wxImage natural = drawn(notes, {});
  const wxImage harmonic = drawn(notes, {9, tavrel::Mode::harmonicMinor});
  EXPECT_EQ(darkOffTheLines(natural, 247, 255), 0);
  EXPECT_GT(darkOffTheLines(harmonic, 247, 255), 10);
  // The notes after the first bar keep their places whatever the key.
  EXPECT_EQ(darkOffTheLines(harmonic, 258, 280), darkOffTheLines(natural, 258, 280));
  const wxImage hMinor = drawn({0, 0, 0, 0, 1, 0, 0, 0}, {11, tavrel::Mode::naturalMinor});
  EXPECT_EQ(darkOffTheLines(hMinor, 247, 255), 0);
}

// One a2 (its head's centre on row 80, stem up) at x = 60 in each length: a half's head is hollow
// with a stem at x = 74, a dotted quarter has its dot in the space to the right, an eighth its flag
// from the stem's top; a quarter (a plain head without its picture) has none of these.
TEST(StaffDrawing, EachLengthHasItsOwnNote) {
  struct Case {
    std::int8_t length;
    bool hollowHead;
    bool stem;
    bool dot;
    bool flag;
  };
  const Case cases[] = {
      {tavrel::quarter, false, false, false, false},
      {tavrel::half, true, true, false, false},
      {tavrel::dottedQuarter, false, true, true, false},
      {tavrel::eighth, false, true, false, true},
  };
  for (const Case& c : cases) {
    const wxImage image = drawn({7}, {}, {c.length});
    const int length = c.length;
    EXPECT_EQ(darkOffTheLines(image, 65, 69, 79, 81) == 0, c.hollowHead) << length;
    EXPECT_EQ(darkOffTheLines(image, 74, 74, 52, 60) > 0, c.stem) << length;
    EXPECT_EQ(darkOffTheLines(image, 77, 83, 76, 83) > 0, c.dot) << length;
    EXPECT_EQ(darkOffTheLines(image, 77, 84, 52, 66) > 0, c.flag) << length;
  }
}

// Notes stand where they start: two eighths 20 pixels apart, and bar 2 after a half and two
// quarters still begins at x = 260, where its first quarter note stands without lengths.
TEST(StaffDrawing, NotesStandWhereTheyStartInTheBar) {
  const wxImage eighths = drawn({7, 7}, {}, {tavrel::eighth, tavrel::eighth});
  EXPECT_GT(darkOffTheLines(eighths, 84, 90, 78, 82), 10);
  EXPECT_EQ(darkOffTheLines(eighths, 104, 110, 78, 82), 0);
  const wxImage timed = drawn({0, 0, 0, 7}, {}, {tavrel::half, tavrel::quarter, tavrel::quarter, tavrel::quarter});
  const wxImage plain = drawn({0, 0, 0, 0, 7}, {});
  EXPECT_GT(darkOffTheLines(timed, 262, 272, 76, 84), 10);
  EXPECT_EQ(darkOffTheLines(timed, 258, 280), darkOffTheLines(plain, 258, 280));
}

}  // namespace

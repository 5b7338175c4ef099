// The staff drawn into a memory bitmap, without the note pictures (plain heads): the key's signature
// after the clef and the accidentals the signature does not give, found as dark pixels off the
// staff lines.
#include "gui/StaffDrawing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

wxImage drawn(const std::vector<std::int8_t>& notes, const tavrel::Key& key) {
  wxBitmap surface(tavrel::staffPictureWidth, tavrel::staffPictureHeight, 24);
  {
    wxMemoryDC dc(surface);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    tavrel::drawStaff(dc, tavrel::StaffPictures{}, notes, key);
  }
  return surface.ConvertToImage();
}

// Dark pixels in the columns from left to right (both included), off the five staff lines.
int darkOffTheLines(const wxImage& image, int left, int right) {
  int dark = 0;
  for (int x = left; x <= right; ++x) {
    for (int y = 0; y < image.GetHeight(); ++y) {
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

}  // namespace

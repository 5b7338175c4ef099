// The staff is rendered into a bitmap and compared, pixel by pixel, with the lines and pictures at
// the coordinates the staff is drawn by. The pictures are solid rectangles of known colour and size,
// so that their placement is exact; the real pictures are checked in PicturesTest.
#include <cstdint>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "gui/DrawingArea.h"

namespace tavrel {
namespace {

const wxColour clefColour(255, 0, 0);
const wxColour upColour(0, 160, 0);
const wxColour downColour(0, 0, 255);
constexpr int clefWidth = 30;
constexpr int clefHeight = 80;
constexpr int pictureWidth = 16;
constexpr int pictureHeight = 40;

wxBitmap solid(int width, int height, const wxColour& colour) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

// What each pixel should show. A line's two end pixels are only partly covered by the toolkit's
// antialiased pen, so they may be any shade but white.
class ExpectedStaff {
 public:
  enum class Ink { White, Black, LineEnd, Colour };

  ExpectedStaff(int pixelsWide, int pixelsHigh)
      : width(pixelsWide), height(pixelsHigh), ink(width * height, Ink::White), colours(width * height) {}

  // Horizontal or vertical lines only, as the staff has no others.
  void line(int x1, int y1, int x2, int y2) {
    const int length = (x2 - x1) + (y2 - y1);
    for (int step = 0; step <= length; ++step) {
      Ink& cell = ink[(y1 + (y2 > y1 ? step : 0)) * width + x1 + (x2 > x1 ? step : 0)];
      if (step > 0 && step < length) {
        cell = Ink::Black;
      } else if (cell == Ink::White) {
        cell = Ink::LineEnd;
      }
    }
  }

  void picture(int left, int top, const wxColour& colour, int pictureW = pictureWidth,
               int pictureH = pictureHeight) {
    for (int y = top; y < top + pictureH; ++y) {
      for (int x = left; x < left + pictureW; ++x) {
        ink[y * width + x] = Ink::Colour;
        colours[y * width + x] = colour;
      }
    }
  }

  // The staff of an empty melody, from the coordinates of the lines, edge, bars and clef.
  void emptyStaff() {
    for (const int y : {50, 62, 74, 86, 98}) line(10, y, 840, y);
    line(10, 50, 10, 98);
    for (const int x : {240, 440, 640, 840}) line(x, 50, x, 98);
    picture(15, 38, clefColour, clefWidth, clefHeight);
  }

  testing::AssertionResult matches(const wxImage& image) const {
    std::ostringstream mismatches;
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const wxColour seen(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        if (!accepts(ink[y * width + x], colours[y * width + x], seen) && ++count <= 10) {
          mismatches << " (" << x << "," << y << ") is " << seen.GetAsString().utf8_string();
        }
      }
    }
    if (count == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << count << " pixels differ, e.g." << mismatches.str();
  }

 private:
  static bool accepts(Ink expected, const wxColour& colour, const wxColour& seen) {
    switch (expected) {
      case Ink::White: return seen == *wxWHITE;
      case Ink::Black: return seen == *wxBLACK;
      case Ink::LineEnd: return seen != *wxWHITE;
      case Ink::Colour: return seen == colour;
    }
    return false;
  }

  int width;
  int height;
  std::vector<Ink> ink;
  std::vector<wxColour> colours;
};

class DrawingAreaTest : public testing::Test {
 protected:
  // Wider than the surface, so that a note drawn past the sixteenth would show.
  static constexpr int imageWidth = 900;
  static constexpr int imageHeight = 140;

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "staff");
    area = new DrawingArea(frame);
    area->setPictures(solid(clefWidth, clefHeight, clefColour), solid(pictureWidth, pictureHeight, upColour),
                      solid(pictureWidth, pictureHeight, downColour));
  }
  void TearDown() override { delete frame; }

  wxImage render() const {
    wxBitmap bitmap(imageWidth, imageHeight, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      area->drawStaff(dc);
    }
    return bitmap.ConvertToImage();
  }

  wxFrame* frame = nullptr;
  DrawingArea* area = nullptr;
  ExpectedStaff expected{imageWidth, imageHeight};
};

TEST_F(DrawingAreaTest, EmptyMelodyDrawsOnlyTheLinesTheBarsAndTheClef) {
  expected.emptyStaff();
  EXPECT_TRUE(expected.matches(render()));
}

// Each note's picture by index, its top edge and its ledger lines, placed in the first positions.
TEST_F(DrawingAreaTest, NotesSitAtTheirHeightsWithTheirPicturesAndLedgerLines) {
  struct Case {
    std::int8_t index;
    int x;
    int top;
    const wxColour& colour;
    std::vector<int> ledgerLines;
  };
  const std::vector<Case> cases = {
      {4, 60, 64, upColour, {}},                                          // e1 on the bottom line
      {8, 100, 40, upColour, {}},                                         // h2, the highest with its stem up
      {9, 140, 62, downColour, {}},                                       // c2, the lowest with its stem down
      {13, 180, 38, downColour, {}},                                      // g2 just above the top line
      {0, 260, 88, upColour, {110, 122}},                                 // a1 on the second ledger line
      {1, 300, 82, upColour, {110}},      {2, 340, 76, upColour, {110}},  // c1 on the first ledger line
      {3, 380, 70, upColour, {}},
  };
  std::vector<std::int8_t> melody;
  expected.emptyStaff();
  for (const Case& note : cases) {
    melody.push_back(note.index);
    for (const int y : note.ledgerLines) expected.line(note.x - 4, y, note.x + 20, y);
  }
  for (const Case& note : cases) expected.picture(note.x, note.top, note.colour);
  area->setNotes(melody);
  EXPECT_TRUE(expected.matches(render()));
}

TEST_F(DrawingAreaTest, FirstNoteAtTheLowestIndexGetsTwoLedgerLines) {
  area->setNotes({0});
  expected.emptyStaff();
  expected.line(56, 110, 80, 110);
  expected.line(56, 122, 80, 122);
  expected.picture(60, 88, upColour);
  EXPECT_TRUE(expected.matches(render()));
}

TEST_F(DrawingAreaTest, SixteenNotesFillFourBarsAndASeventeenthIsNotDrawn) {
  area->setNotes(std::vector<std::int8_t>(17, 6));
  expected.emptyStaff();
  for (const int x : {60, 100, 140, 180, 260, 300, 340, 380, 460, 500, 540, 580, 660, 700, 740, 780}) {
    expected.picture(x, 52, upColour);
  }
  EXPECT_TRUE(expected.matches(render()));
}

// Without its pictures the staff still shows where each note lies, as a plain head.
TEST_F(DrawingAreaTest, MissingPicturesLeaveOutTheClefAndDrawPlainHeads) {
  area->setPictures(wxBitmap(), wxBitmap(), wxBitmap());
  area->setNotes({4, 9});
  const wxImage image = render();
  const auto dark = [&image](int x, int y) { return image.GetRed(x, y) < 64; };
  EXPECT_FALSE(dark(30, 44)) << "no clef above the staff";
  EXPECT_FALSE(dark(30, 104)) << "no clef below the staff";
  // e1: head centred on the bottom line at (67, 98); c2: head centred at (107, 68).
  for (const int y : {95, 98, 101}) EXPECT_TRUE(dark(67, y)) << "e1 head at y " << y;
  for (const int y : {65, 68, 71}) EXPECT_TRUE(dark(107, y)) << "c2 head at y " << y;
  EXPECT_FALSE(dark(67, 90)) << "no stem above the e1 head";
  EXPECT_FALSE(dark(101, 80)) << "no stem below the c2 head";
}

TEST_F(DrawingAreaTest, NewNotesReplaceTheOldOnes) {
  area->setNotes({4, 5, 6});
  area->setNotes({13});
  EXPECT_EQ(area->shownNotes(), std::vector<std::int8_t>{13});
  expected.emptyStaff();
  expected.picture(60, 38, downColour);
  EXPECT_TRUE(expected.matches(render()));
}

}  // namespace
}  // namespace tavrel

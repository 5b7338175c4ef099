// Staff pictures read back: the SVG by the project's XML reader and by an SVG renderer, the PNG by
// the toolkit; the staff lines lie where the window draws them.
#include "gui/StaffPicture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/image.h>

#include <vendil/xml/xmlparser.h>
#include "support/TempFile.h"

namespace {

const std::vector<std::int8_t> melody = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 4, 0};

std::string temporaryPath(const char* name) {
  return testing::TempDir() + "staff-" + std::to_string(::getpid()) + "-" + name;
}

// The rows, top to bottom, in which most of the picture's width is dark: the staff lines. A line
// smoothed over two rows counts once, at the darker row's centre of darkness.
std::vector<double> lineRows(const wxImage& image) {
  std::vector<double> darkness(image.GetHeight(), 0.0);
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      darkness[y] += 1.0 - (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 765.0;
    }
    darkness[y] /= image.GetWidth();
  }
  std::vector<double> rows;
  for (int y = 0; y < image.GetHeight(); ++y) {
    if (darkness[y] < 0.3) continue;
    const double below = y + 1 < image.GetHeight() ? darkness[y + 1] : 0.0;
    if (below >= 0.3) {
      rows.push_back(y + below / (darkness[y] + below));
      ++y;
    } else {
      rows.push_back(y);
    }
  }
  return rows;
}

// The lowest row with a dark pixel; -1 for a blank picture.
int lowestDarkRow(const wxImage& image) {
  for (int y = image.GetHeight() - 1; y >= 0; --y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 384) return y;
    }
  }
  return -1;
}

// The five staff lines on their rows, and the whole drawing inside the picture: the lowest note
// (index 0, its second ledger line at y = 122 and its head below it) is not cut off.
void expectTheWholeStaff(const wxImage& image) {
  const std::vector<double> rows = lineRows(image);
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(rows[i], 50 + 12 * i, 1.0) << "line " << i;
  }
  EXPECT_GT(lowestDarkRow(image), 122);
  EXPECT_LT(lowestDarkRow(image), image.GetHeight() - 1);
}

TEST(StaffPicture, PngHoldsTheWholeDrawingWithTheStaffLinesOnTheirRows) {
  const std::string file = temporaryPath("melody.png");
  std::string reason;
  ASSERT_TRUE(tavrel::writeStaffPicture(file, tavrel::PictureFormat::Png, melody, &reason)) << reason;
  wxImage image;
  ASSERT_TRUE(image.LoadFile(file, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(image.GetWidth(), 850);
  EXPECT_EQ(image.GetHeight(), 140);
  expectTheWholeStaff(image);
  std::remove(file.c_str());
}

TEST(StaffPicture, SvgReadsBackAsXmlAndRendersWithTheStaffLinesOnTheirRows) {
  const std::string file = temporaryPath("melody.svg");
  std::string reason;
  ASSERT_TRUE(tavrel::writeStaffPicture(file, tavrel::PictureFormat::Svg, melody, &reason)) << reason;
  const vendil::XmlElement svg = vendil::parseFromFile(file.c_str(), "svg");
  ASSERT_FALSE(svg.isEmpty());
  EXPECT_STREQ(svg.attributeValue("viewBox"), "0 0 850 140");
  // The pictures are inside the file (a picture beside it would be lost with a copy of the file);
  // the first is the clef, in the drawing's group after the context's empty one.
  int position = 0;
  svg.findChild("g", &position);
  const char* clef = svg.findChild("g", &position).findChild("image").attributeValue("xlink:href");
  ASSERT_NE(clef, nullptr);
  EXPECT_EQ(std::string(clef).rfind("data:image/png;base64,", 0), 0u);

  // Centimetres to two places, as the SVG context writes them, round the size up by a pixel.
  const std::string rendered = temporaryPath("rendered.png");
  ASSERT_EQ(std::system(("rsvg-convert -b white -o '" + rendered + "' '" + file + "'").c_str()), 0);
  wxImage image;
  ASSERT_TRUE(image.LoadFile(rendered, wxBITMAP_TYPE_PNG));
  EXPECT_NEAR(image.GetWidth(), 850, 1);
  EXPECT_NEAR(image.GetHeight(), 140, 1);
  expectTheWholeStaff(image);
  std::remove(file.c_str());
  std::remove(rendered.c_str());
}

// A picture's bytes depend on the melody alone, not on the pictures the process drew before it: the
// window's second save, and its save after the composer's tests, equal the composer's file.
TEST(StaffPicture, SvgOfAMelodyIsTheSameEveryTimeItIsDrawn) {
  const std::string first = temporaryPath("first.svg");
  const std::string second = temporaryPath("second.svg");
  std::string reason;
  ASSERT_TRUE(tavrel::writeStaffPicture(first, tavrel::PictureFormat::Svg, melody, &reason)) << reason;
  ASSERT_TRUE(tavrel::writeStaffPicture(second, tavrel::PictureFormat::Svg, melody, &reason)) << reason;
  const std::string bytes = testsupport::fileContents(first);
  EXPECT_NE(bytes.find("id=\"image0\""), std::string::npos);
  EXPECT_TRUE(bytes == testsupport::fileContents(second)) << "the second picture differs";
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST(StaffPicture, AFolderAtThePathIsRefusedWithTheSystemsReason) {
  for (auto format : {tavrel::PictureFormat::Png, tavrel::PictureFormat::Svg}) {
    std::string reason;
    EXPECT_FALSE(tavrel::writeStaffPicture(testing::TempDir(), format, melody, &reason));
    EXPECT_EQ(reason, "Is a directory");
  }
}

}  // namespace

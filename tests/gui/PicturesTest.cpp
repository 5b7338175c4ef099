// The committed pictures keep the sizes and head positions the staff relies on, and a missing
// picture is reported in one line on standard error.
#include <gtest/gtest.h>
#include <iostream>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "gui/Pictures.h"

#include "support/Capture.h"

namespace tavrel {
namespace {

// The rows where a column of the picture is opaque, first and last.
std::pair<int, int> opaqueRows(const wxImage& image, int x) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.GetHeight(); ++y) {
    if (image.GetAlpha(x, y) > 128) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last};
}

TEST(PicturesTest, CommittedPicturesHaveTheirSizesAndTransparency) {
  struct Case {
    const char* path;
    int width;
    int height;
  };
  for (const Case& picture : {Case{"data/clef.png", 30, 80}, Case{"data/quarter_note_1.png", 16, 40},
                              Case{"data/quarter_note_2.png", 16, 40}}) {
    SCOPED_TRACE(picture.path);
    const wxString path = findPicture(picture.path);
    ASSERT_FALSE(path.empty());
    const wxImage image(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), picture.width);
    EXPECT_EQ(image.GetHeight(), picture.height);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), 0) << "the background is transparent";
  }
}

// The staff places a note picture by the distance of the head's centre from its top edge.
TEST(PicturesTest, NoteHeadsAreCentredWhereTheStaffExpectsThem) {
  struct Case {
    const char* path;
    int headCentre;
  };
  for (const Case& note : {Case{"data/quarter_note_1.png", 34}, Case{"data/quarter_note_2.png", 6}}) {
    SCOPED_TRACE(note.path);
    const wxImage image(findPicture(note.path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    // Column 8 crosses the head but neither stem.
    const auto [top, bottom] = opaqueRows(image, 8);
    EXPECT_NEAR((top + bottom) / 2.0, note.headCentre, 1.0);
    EXPECT_NEAR(bottom - top + 1, 10, 2) << "a head fits between two staff lines";
  }
}

// A fresh working directory with an empty "data" folder, left again at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous(wxGetCwd()), folder(wxFileName::CreateTempFileName("tavrel")) {
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder + "/data", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxSetWorkingDirectory(folder);
  }
  ~ScratchDirectory() {
    wxSetWorkingDirectory(previous);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
  }

 private:
  wxString previous;
  wxString folder;
};

TEST(PicturesTest, WorkingDirectoryComesFirst) {
  const ScratchDirectory scratch;
  ASSERT_TRUE(wxImage(3, 5).SaveFile("data/clef.png", wxBITMAP_TYPE_PNG));
  const wxBitmap clef = loadPicture("data/clef.png");
  ASSERT_TRUE(clef.IsOk());
  EXPECT_EQ(clef.GetSize(), wxSize(3, 5));
}

TEST(PicturesTest, MissingOrUnreadablePictureIsReportedInOneLine) {
  testsupport::Capture errors(std::cerr);
  EXPECT_FALSE(loadPicture("data/no_such_picture.png").IsOk());
  EXPECT_EQ(errors.text(), "Picture not found: data/no_such_picture.png\n");

  const ScratchDirectory scratch;
  wxFile("data/broken.png", wxFile::write).Write("not a picture");
  testsupport::Capture unreadable(std::cerr);
  EXPECT_FALSE(loadPicture("data/broken.png").IsOk());
  EXPECT_EQ(unreadable.text(), "Picture cannot be read: " + wxGetCwd().utf8_string() + "/data/broken.png\n");
}

}  // namespace
}  // namespace tavrel

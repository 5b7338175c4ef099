#include "gui/StaffDrawing.h"

#include <algorithm>

#include <wx/brush.h>

#include "gui/Pictures.h"

namespace tavrel {
namespace {

constexpr int staffLeft = 10;
constexpr int staffRight = 840;
constexpr int staffTop = 50;
constexpr int staffBottom = 98;
constexpr int lineDistance = 12;
constexpr int barWidth = 200;
constexpr int firstBarLine = 240;
constexpr int clefX = 15;
constexpr int clefY = 38;
constexpr std::size_t mostNotes = 16;
constexpr int notesPerBar = 4;
constexpr int noteDistance = 40;
constexpr int firstNoteX = 60;
// Index 0 (a1) lies on the second ledger line below the staff; each index is half a line higher.
constexpr int lowestHeadHeight = 122;
constexpr int firstDownNote = 9;
// Where the head's centre lies below the top edge of each note picture.
constexpr int upNoteHeadOffset = 34;
constexpr int downNoteHeadOffset = 6;
// A ledger line reaches this far left and right of the note's left edge.
constexpr int ledgerBefore = 4;
constexpr int ledgerAfter = 20;
// The head drawn when a note picture is missing, its left edge at the note's x.
constexpr int fallbackHeadWidth = 14;
constexpr int fallbackHeadHeight = 11;

void drawNote(wxDC& dc, const StaffPictures& pictures, int position, int index) {
  const bool stemUp = index < firstDownNote;
  const int x = noteLeft(position);
  const int height = lowestHeadHeight - index * lineDistance / 2;
  for (int l = 1; l <= (4 - index) / 2; ++l) {
    const int y = staffBottom + lineDistance * l;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  for (int m = 1; m <= (index - 12) / 2; ++m) {
    const int y = staffTop - lineDistance * m;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  const wxBitmap& picture = stemUp ? pictures.upNote : pictures.downNote;
  if (picture.IsOk()) {
    dc.DrawBitmap(picture, x, height - (stemUp ? upNoteHeadOffset : downNoteHeadOffset), true);
    return;
  }
  // Without its picture the note keeps its place on the staff as a plain head.
  const wxDCBrushChanger blackHead(dc, *wxBLACK_BRUSH);
  dc.DrawEllipse(x, height - fallbackHeadHeight / 2, fallbackHeadWidth, fallbackHeadHeight);
}

}  // namespace

int noteLeft(int position) { return firstNoteX + noteDistance * (position + position / notesPerBar); }

StaffPictures loadStaffPictures() {
  StaffPictures pictures;
  pictures.clef = loadPicture("data/clef.png");
  pictures.upNote = loadPicture("data/quarter_note_1.png");
  pictures.downNote = loadPicture("data/quarter_note_2.png");
  return pictures;
}

void drawStaff(wxDC& dc, const StaffPictures& pictures, const std::vector<std::int8_t>& notes) {
  for (int i = 0; i < 5; ++i) {
    const int y = staffTop + lineDistance * i;
    dc.DrawLine(staffLeft, y, staffRight, y);
  }
  dc.DrawLine(staffLeft, staffTop, staffLeft, staffBottom);
  for (int j = 0; j < 4; ++j) {
    const int x = firstBarLine + barWidth * j;
    dc.DrawLine(x, staffTop, x, staffBottom);
  }
  if (pictures.clef.IsOk()) {
    dc.DrawBitmap(pictures.clef, clefX, clefY, true);
  }
  const std::size_t count = std::min(mostNotes, notes.size());
  for (std::size_t k = 0; k < count; ++k) {
    drawNote(dc, pictures, static_cast<int>(k), notes[k]);
  }
}

}  // namespace tavrel

#include "gui/DrawingArea.h"

#include <algorithm>
#include <utility>

#include <wx/brush.h>
#include <wx/dcclient.h>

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

}  // namespace

wxBEGIN_EVENT_TABLE(DrawingArea, wxScrolledWindow)
  EVT_PAINT(DrawingArea::onPaint)
wxEND_EVENT_TABLE()

DrawingArea::DrawingArea(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL, "panel"),
      clefImage(loadPicture("data/clef.png")),
      upNoteImage(loadPicture("data/quarter_note_1.png")),
      downNoteImage(loadPicture("data/quarter_note_2.png")) {}

void DrawingArea::setNotes(std::vector<std::int8_t> newNotes) { notes = std::move(newNotes); }

void DrawingArea::setPictures(const wxBitmap& clef, const wxBitmap& upNote,
                              const wxBitmap& downNote) {
  clefImage = clef;
  upNoteImage = upNote;
  downNoteImage = downNote;
}

void DrawingArea::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DoPrepareDC(dc);
  drawStaff(dc);
}

void DrawingArea::drawStaff(wxDC& dc) const {
  for (int i = 0; i < 5; ++i) {
    const int y = staffTop + lineDistance * i;
    dc.DrawLine(staffLeft, y, staffRight, y);
  }
  dc.DrawLine(staffLeft, staffTop, staffLeft, staffBottom);
  for (int j = 0; j < 4; ++j) {
    const int x = firstBarLine + barWidth * j;
    dc.DrawLine(x, staffTop, x, staffBottom);
  }
  if (clefImage.IsOk()) {
    dc.DrawBitmap(clefImage, clefX, clefY, true);
  }
  const std::size_t count = std::min(mostNotes, notes.size());
  for (std::size_t k = 0; k < count; ++k) {
    drawNote(dc, static_cast<int>(k), notes[k]);
  }
}

void DrawingArea::drawNote(wxDC& dc, int position, int index) const {
  const bool stemUp = index < firstDownNote;
  const int x = firstNoteX + noteDistance * (position + position / notesPerBar);
  const int height = lowestHeadHeight - index * lineDistance / 2;
  for (int l = 1; l <= (4 - index) / 2; ++l) {
    const int y = staffBottom + lineDistance * l;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  for (int m = 1; m <= (index - 12) / 2; ++m) {
    const int y = staffTop - lineDistance * m;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  const wxBitmap& picture = stemUp ? upNoteImage : downNoteImage;
  if (picture.IsOk()) {
    dc.DrawBitmap(picture, x, height - (stemUp ? upNoteHeadOffset : downNoteHeadOffset), true);
    return;
  }
  // Without its picture the note keeps its place on the staff as a plain head.
  const wxDCBrushChanger blackHead(dc, *wxBLACK_BRUSH);
  dc.DrawEllipse(x, height - fallbackHeadHeight / 2, fallbackHeadWidth, fallbackHeadHeight);
}

}  // namespace tavrel

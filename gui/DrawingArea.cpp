/*
 * Shows a melody on a scrollable staff and lets the user edit it by mouse and keyboard. setNotes
 * stores the melody, onPaint draws it with the selection frame, and onSize picks the scale that
 * painting and hit testing share. A click selects a note column; arrow keys then move the
 * selection or the note itself. An accepted move is stored first and reported to the edit handler
 * afterwards.
 */
#include "gui/DrawingArea.h"

#include <algorithm>
#include <utility>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/brush.h>

namespace tavrel {

wxBEGIN_EVENT_TABLE(DrawingArea, wxScrolledWindow)
  EVT_PAINT(DrawingArea::onPaint)
  EVT_SIZE(DrawingArea::onSize)
  EVT_LEFT_DOWN(DrawingArea::onLeftDown)
  EVT_KEY_DOWN(DrawingArea::onKeyDown)
wxEND_EVENT_TABLE()

DrawingArea::DrawingArea(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      pictures(loadStaffPictures()) {}

namespace {

// Note indices run from 0 to this value, which makes 14 scale steps.
constexpr std::int8_t highestNote = 13;
// The column around a note that a click selects and the selection frame marks.
constexpr int columnBefore = 8;
constexpr int columnWidth = 36;
constexpr int columnTop = 20;
constexpr int columnHeight = 116;

}  // namespace

void DrawingArea::setNotes(std::vector<std::int8_t> newNotes, const Key& newKey,
                           std::vector<std::int8_t> newLengths) {
  notes = std::move(newNotes);
  key = newKey;
  lengths = std::move(newLengths);
  // moveSelectedNote and onPaint use the selection as an index without a range check, so one
  // beyond a shorter melody is dropped here.
  if (selected && *selected >= notes.size()) selected.reset();
}

// Undoes first the scrolling and then the scale, because noteLeft works in full-size units: at
// scale 0.5, surface x 100 becomes 200. Height is not tested, and where two columns overlap the
// earlier note wins.
std::optional<std::size_t> DrawingArea::noteAt(const wxPoint& point) const {
  const wxPoint surface = CalcUnscrolledPosition(point);
  const double x = surface.x / drawingScale;
  for (std::size_t k = 0; k < drawnNotes(); ++k) {
    const int left = noteLeft(startEighth(k), key) - columnBefore;
    if (x >= left && x < left + columnWidth) return k;
  }
  return std::nullopt;
}

void DrawingArea::selectNote(std::optional<std::size_t> position) {
  selected = position && *position < notes.size() ? position : std::nullopt;
  Refresh();
}

bool DrawingArea::moveSelectedNote(int steps) {
  if (!selected) return false;
  const std::int8_t from = notes[*selected];
  const int to = from + steps;
  // Tested as int before the narrowing cast: from 13 a step of 1 gives 14 and is refused.
  if (to < 0 || to > highestNote) return false;
  notes[*selected] = static_cast<std::int8_t>(to);
  Refresh();
  // The handler comes last because it may read the new note through shownNotes or replace the
  // melody; nothing here uses the notes after it.
  if (editHandler) editHandler(*selected, from, static_cast<std::int8_t>(to));
  return true;
}

void DrawingArea::onLeftDown(wxMouseEvent& event) {
  // Without the focus the arrow keys would not reach onKeyDown.
  SetFocus();
  selectNote(noteAt(event.GetPosition()));
  event.Skip();
}

void DrawingArea::onKeyDown(wxKeyEvent& event) {
  const int pressed = event.GetKeyCode();
  if (!selected || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  if (pressed == WXK_UP || pressed == WXK_DOWN) {
    moveSelectedNote(pressed == WXK_UP ? 1 : -1);
  } else if (pressed == WXK_LEFT && *selected > 0) {
    selectNote(*selected - 1);
  } else if (pressed == WXK_RIGHT && *selected + 1 < drawnNotes()) {
    selectNote(*selected + 1);
  } else {
    event.Skip();
  }
}

void DrawingArea::setPictures(const wxBitmap& clef, const wxBitmap& upNote, const wxBitmap& downNote) {
  pictures = {clef, upNote, downNote};
}

void DrawingArea::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DoPrepareDC(dc);
  dc.SetUserScale(drawingScale, drawingScale);
  drawStaff(dc);
  if (selected) {
    const wxDCPenChanger frame(dc, wxPen(wxColour(0, 90, 200), 2));
    const wxDCBrushChanger hollow(dc, *wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(noteLeft(startEighth(*selected), key) - columnBefore, columnTop, columnWidth,
                     columnHeight);
  }
}

// A panel narrower than the surface shows the whole staff smaller rather than a part of it; the
// panel's outer width is taken, so that a scroll bar coming or going does not change the scale.
void DrawingArea::onSize(wxSizeEvent& event) {
  const int width = event.GetSize().GetWidth();
  // An outer width of 425 gives 425 / 850 = 0.5 and a virtual size of 425 by 50.
  drawingScale = width > 0 && width < staffSurfaceWidth ? double(width) / staffSurfaceWidth : 1.0;
  SetVirtualSize(static_cast<int>(staffSurfaceWidth * drawingScale),
                 static_cast<int>(staffSurfaceHeight * drawingScale));
  Refresh();
  event.Skip();
}

// The qualified name reaches the free function, which this member would otherwise hide.
void DrawingArea::drawStaff(wxDC& dc) const { tavrel::drawStaff(dc, pictures, notes, key, lengths); }

int DrawingArea::startEighth(std::size_t position) const {
  // Without matching lengths each note is a quarter of two eighths, so position 3 starts at 6.
  // With lengths 1, 3, 2 position 2 starts at 1 + 3 = 4.
  if (lengths.size() != notes.size()) return 2 * static_cast<int>(position);
  int start = 0;
  for (std::size_t k = 0; k < position; ++k) start += lengths[k];
  return start;
}

std::size_t DrawingArea::drawnNotes() const {
  return lengths.size() == notes.size() ? notes.size() : std::min<std::size_t>(notes.size(), 16);
}

}  // namespace tavrel

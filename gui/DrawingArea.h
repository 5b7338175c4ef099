#pragma once
// The scrollable staff on which the best melody of a run is drawn.
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/scrolwin.h>

#include "gui/StaffDrawing.h"

namespace tavrel {

// The scrollable surface the owner gives the staff at full size, in pixels.
constexpr int staffSurfaceWidth = 850;
constexpr int staffSurfaceHeight = 100;

class DrawingArea : public wxScrolledWindow {
 public:
  // Loads the three pictures; the owner sets the background and the scrollable surface.
  explicit DrawingArea(wxWindow* parent);

  // Replaces the melody without repainting; the caller asks for the repaint.
  void setNotes(std::vector<std::int8_t> newNotes);
  const std::vector<std::int8_t>& shownNotes() const { return notes; }

  // Replaces the pictures; an invalid note picture is drawn as a plain head, a clef not at all.
  void setPictures(const wxBitmap& clef, const wxBitmap& upNote, const wxBitmap& downNote);

  // Draws the five lines, the bar lines, the clef and at most 16 notes with the context's pen.
  void drawStaff(wxDC& dc) const;

  // The share of the full size at which the staff is drawn: 1 when the panel is as wide as the
  // owner's surface or wider, else as much as lets the whole staff fit the panel's width.
  double scale() const { return drawingScale; }

 private:
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);

  StaffPictures pictures;
  std::vector<std::int8_t> notes;
  double drawingScale = 1.0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tavrel

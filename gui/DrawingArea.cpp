#include "gui/DrawingArea.h"

#include <utility>

#include <wx/dcclient.h>

namespace tavrel {

wxBEGIN_EVENT_TABLE(DrawingArea, wxScrolledWindow)
  EVT_PAINT(DrawingArea::onPaint)
  EVT_SIZE(DrawingArea::onSize)
wxEND_EVENT_TABLE()

DrawingArea::DrawingArea(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      pictures(loadStaffPictures()) {}

void DrawingArea::setNotes(std::vector<std::int8_t> newNotes) { notes = std::move(newNotes); }

void DrawingArea::setPictures(const wxBitmap& clef, const wxBitmap& upNote, const wxBitmap& downNote) {
  pictures = {clef, upNote, downNote};
}

void DrawingArea::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DoPrepareDC(dc);
  dc.SetUserScale(drawingScale, drawingScale);
  drawStaff(dc);
}

// A panel narrower than the surface shows the whole staff smaller rather than a part of it; the
// panel's outer width is taken, so that a scroll bar coming or going does not change the scale.
void DrawingArea::onSize(wxSizeEvent& event) {
  const int width = event.GetSize().GetWidth();
  drawingScale = width > 0 && width < staffSurfaceWidth ? double(width) / staffSurfaceWidth : 1.0;
  SetVirtualSize(static_cast<int>(staffSurfaceWidth * drawingScale),
                 static_cast<int>(staffSurfaceHeight * drawingScale));
  Refresh();
  event.Skip();
}

void DrawingArea::drawStaff(wxDC& dc) const { tavrel::drawStaff(dc, pictures, notes); }

}  // namespace tavrel

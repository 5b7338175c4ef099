#include "gui/DrawingArea.h"

#include <utility>

#include <wx/dcclient.h>

namespace tavrel {

wxBEGIN_EVENT_TABLE(DrawingArea, wxScrolledWindow)
  EVT_PAINT(DrawingArea::onPaint)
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
  drawStaff(dc);
}

void DrawingArea::drawStaff(wxDC& dc) const { tavrel::drawStaff(dc, pictures, notes); }

}  // namespace tavrel

#pragma once
// The scrollable staff on which the best melody of a run is drawn.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
  // A note moved by hand: its position in the melody, its index before and after.
  using EditHandler = std::function<void(std::size_t position, std::int8_t from, std::int8_t to)>;

  // Loads the three pictures; the owner sets the background and the scrollable surface.
  explicit DrawingArea(wxWindow* parent);

  // Replaces the melody, the key it is written in and its lengths in eighths (empty: every note a
  // quarter) without repainting; the caller asks for the repaint.
  void setNotes(std::vector<std::int8_t> newNotes, const Key& newKey = Key{},
                std::vector<std::int8_t> newLengths = {});
  const std::vector<std::int8_t>& shownNotes() const { return notes; }
  // The shown melody's lengths in eighths; empty when every note is a quarter.
  const std::vector<std::int8_t>& shownLengths() const { return lengths; }

  // Replaces the pictures; an invalid note picture is drawn as a plain head, a clef not at all.
  void setPictures(const wxBitmap& clef, const wxBitmap& upNote, const wxBitmap& downNote);

  // Draws the five lines, the bar lines, the clef and at most 16 notes with the context's pen.
  void drawStaff(wxDC& dc) const;

  // The share of the full size at which the staff is drawn: 1 when the panel is as wide as the
  // owner's surface or wider, else as much as lets the whole staff fit the panel's width.
  double scale() const { return drawingScale; }

  // Hand edits: a click selects the note under the pointer, Left and Right the neighbouring one; Up
  // and Down move the selected note a scale step, within the scale, and tell the handler.
  void onEdit(EditHandler handler) { editHandler = std::move(handler); }
  // The position of the note under the point of the panel, if any.
  std::optional<std::size_t> noteAt(const wxPoint& point) const;
  std::optional<std::size_t> selectedNote() const { return selected; }
  void selectNote(std::optional<std::size_t> position);
  // Moves the selected note by the steps; false, with nothing changed, when none is selected or the
  // note would leave the scale.
  bool moveSelectedNote(int steps);

 private:
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onKeyDown(wxKeyEvent& event);
  // The eighth of the four bars at which the note at the position starts.
  int startEighth(std::size_t position) const;
  // How many notes the staff shows.
  std::size_t drawnNotes() const;

  StaffPictures pictures;
  std::vector<std::int8_t> notes;
  Key key;
  std::vector<std::int8_t> lengths;
  double drawingScale = 1.0;
  std::optional<std::size_t> selected;
  EditHandler editHandler;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tavrel

#pragma once
// The best and the mean fitness of every generation of a run, as two lines over labelled axes:
// drawn live in a window of its own and saved as a PNG picture.
#include <vector>

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include "gui/RunController.h"

namespace tavrel {

// The colours of the two lines.
const wxColour& bestLineColour();
const wxColour& meanLineColour();

// Draws the axes, their labels and the two lines on a white area of the given size. Without
// points only the axes are drawn.
void drawFitnessPlot(wxDC& dc, const wxSize& size, const std::vector<FitnessPoint>& points);

// Draws the plot into a picture of the given size and writes it as PNG; false when it cannot be
// written.
bool saveFitnessPlot(const std::vector<FitnessPoint>& points, const wxSize& size, const wxString& path);

// A window area that paints the points it is given; the owner keeps them and asks for a repaint
// when they grow.
class FitnessPlot : public wxWindow {
 public:
  FitnessPlot(wxWindow* parent, const std::vector<FitnessPoint>& shownPoints);

 private:
  void onPaint(wxPaintEvent& event);

  const std::vector<FitnessPoint>& points;
};

}  // namespace tavrel

/*
 * Draws the best and the mean fitness of a run as two lines over labelled axes. drawFitnessPlot
 * makes the whole picture on the device context it is given, so the window and the PNG export
 * share it. It derives a Span from the points, and a Mapping turns generation and fitness into
 * pixels for axes and lines alike. The window keeps a reference to the points, so their owner has
 * to outlive it.
 */
#include "gui/FitnessPlot.h"

#include <algorithm>
#include <cstddef>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/pen.h>

namespace tavrel {
namespace {

// Room round the plotting area for the tick labels and the axis titles.
constexpr int marginLeft = 85;
constexpr int marginRight = 20;
constexpr int marginTop = 30;
constexpr int marginBottom = 45;
constexpr int tickLength = 4;
constexpr int lineWidth = 2;

// What the axes span: the generations so far, and the fitness values of both lines.
struct Span {
  double firstGeneration = 0.0;
  double lastGeneration = 1.0;
  double lowest = 0.0;
  double highest = 1.0;
};

// Relies on the points being in generation order, since only the first and the last decide the
// horizontal span. Without points the defaults give axes from 0 to 1.
Span spanOf(const std::vector<FitnessPoint>& points) {
  Span span;
  if (points.empty()) {
    return span;
  }
  span.firstGeneration = points.front().generation;
  // Keeps the span at least one generation wide, because Mapping divides by it: a single point at
  // generation 5 gives 5 to 6.
  span.lastGeneration = std::max(points.back().generation, points.front().generation + 1);
  span.lowest = span.highest = points.front().best;
  for (const FitnessPoint& point : points) {
    span.lowest = std::min({span.lowest, point.best, point.mean});
    span.highest = std::max({span.highest, point.best, point.mean});
  }
  // A flat line is drawn in the middle of the area rather than on its edge.
  if (span.highest == span.lowest) {
    // A constant fitness of 40 gives a span of 39 to 41, which also keeps the divisor in Mapping
    // from being zero.
    span.lowest -= 1.0;
    span.highest += 1.0;
  }
  return span;
}

// Scales linearly from the span to the pixels of the area. It needs both ends of the span to
// differ on each axis, which spanOf ensures.
class Mapping {
 public:
  Mapping(const wxRect& plotArea, const Span& plotSpan) : area(plotArea), span(plotSpan) {}
  wxPoint at(double generation, double fitness) const {
    const double x = (generation - span.firstGeneration) / (span.lastGeneration - span.firstGeneration);
    const double y = (fitness - span.lowest) / (span.highest - span.lowest);
    // Width minus 1 puts the last generation on the last pixel column, and 0.5 rounds to the
    // nearest pixel: halfway across 101 columns is 50 from the left. Fitness is subtracted from
    // the bottom because pixel rows grow downwards.
    return wxPoint(area.GetLeft() + static_cast<int>(x * (area.GetWidth() - 1) + 0.5),
                   area.GetBottom() - static_cast<int>(y * (area.GetHeight() - 1) + 0.5));
  }

 private:
  wxRect area;
  Span span;
};

wxString numberText(double value) { return wxString::Format("%g", value); }

void drawAxes(wxDC& dc, const wxRect& area, const Span& span) {
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawLine(area.GetBottomLeft(), area.GetTopLeft());
  dc.DrawLine(area.GetBottomLeft(), area.GetBottomRight());
  dc.SetTextForeground(*wxBLACK);
  const Mapping map(area, span);
  // Three ticks on each axis: both ends and the middle.
  for (int i = 0; i <= 2; ++i) {
    // The factor runs through 0, 0.5 and 1, so generations 1 to 11 get ticks at 1, 6 and 11.
    const double generation = span.firstGeneration + (span.lastGeneration - span.firstGeneration) * i / 2.0;
    const wxPoint x = map.at(generation, span.lowest);
    dc.DrawLine(x.x, x.y, x.x, x.y + tickLength);
    const wxString label = numberText(generation);
    dc.DrawText(label, x.x - dc.GetTextExtent(label).GetWidth() / 2, x.y + tickLength + 2);

    const double fitness = span.lowest + (span.highest - span.lowest) * i / 2.0;
    const wxPoint y = map.at(span.firstGeneration, fitness);
    dc.DrawLine(y.x - tickLength, y.y, y.x, y.y);
    const wxSize extent = dc.GetTextExtent(numberText(fitness));
    dc.DrawText(numberText(fitness), y.x - tickLength - 3 - extent.GetWidth(), y.y - extent.GetHeight() / 2);
  }
  const wxString xTitle = "Generacija";
  dc.DrawText(xTitle, area.GetLeft() + (area.GetWidth() - dc.GetTextExtent(xTitle).GetWidth()) / 2,
              area.GetBottom() + tickLength + 20);
  const wxString yTitle = "Fitness";
  // Text turned by 90 degrees runs upwards from its starting point, so it starts half its width
  // below the middle of the area.
  dc.DrawRotatedText(yTitle, 4, area.GetTop() + (area.GetHeight() + dc.GetTextExtent(yTitle).GetWidth()) / 2,
                     90);
}

// At most one point per pixel column is drawn: a long run would otherwise repaint thousands.
void drawLine(wxDC& dc, const Mapping& map, const std::vector<FitnessPoint>& points,
              double FitnessPoint::*value, const wxColour& colour, int columns) {
  // 2000 points on 500 columns give a stride of 4; fewer points than columns give 1, so that the
  // loop still advances.
  const std::size_t stride = std::max<std::size_t>(1, points.size() / std::max(columns, 1));
  std::vector<wxPoint> corners;
  for (std::size_t i = 0; i < points.size(); i += stride) {
    corners.push_back(map.at(points[i].generation, points[i].*value));
  }
  // The newest point is added when the stride steps over it: with 2000 points and stride 4, 1999 %
  // 4 is 3. The points must not be empty, or size() - 1 would wrap round; drawFitnessPlot returns
  // before that.
  if ((points.size() - 1) % stride != 0) {
    corners.push_back(map.at(points.back().generation, points.back().*value));
  }
  dc.SetPen(wxPen(colour, lineWidth));
  if (corners.size() == 1) {
    dc.DrawPoint(corners.front());
    return;
  }
  dc.DrawLines(static_cast<int>(corners.size()), corners.data());
}

void drawLegend(wxDC& dc, const wxRect& area) {
  int x = area.GetLeft() + 10;
  for (const auto& [label, colour] : {std::pair<wxString, wxColour>{"najbolji", bestLineColour()},
                                      std::pair<wxString, wxColour>{"prosjek", meanLineColour()}}) {
    dc.SetPen(wxPen(colour, lineWidth));
    dc.DrawLine(x, marginTop / 2, x + 20, marginTop / 2);
    dc.DrawText(label, x + 25, marginTop / 2 - dc.GetTextExtent(label).GetHeight() / 2);
    // The advance covers the 20 pixel sample, the 5 pixel gap, the label and 15 pixels before the
    // next sample.
    x += 40 + dc.GetTextExtent(label).GetWidth();
  }
}

}  // namespace

const wxColour& bestLineColour() {
  static const wxColour colour(200, 30, 30);
  return colour;
}

const wxColour& meanLineColour() {
  static const wxColour colour(30, 90, 200);
  return colour;
}

void drawFitnessPlot(wxDC& dc, const wxSize& size, const std::vector<FitnessPoint>& points) {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // A window smaller than its margins still gets a usable area: a width of 80 would leave 80 - 85
  // - 20 = -25, and 2 is taken instead.
  const wxRect area(marginLeft, marginTop, std::max(size.GetWidth() - marginLeft - marginRight, 2),
                    std::max(size.GetHeight() - marginTop - marginBottom, 2));
  const Span span = spanOf(points);
  drawAxes(dc, area, span);
  drawLegend(dc, area);
  if (points.empty()) {
    return;
  }
  const Mapping map(area, span);
  // The mean goes first, so that the best line lies on top where the two meet.
  drawLine(dc, map, points, &FitnessPoint::mean, meanLineColour(), area.GetWidth());
  drawLine(dc, map, points, &FitnessPoint::best, bestLineColour(), area.GetWidth());
}

bool saveFitnessPlot(const std::vector<FitnessPoint>& points, const wxSize& size, const wxString& path) {
  wxBitmap picture(size, 24);
  {
    // The inner block ends the device context before the picture is saved, because a bitmap should
    // not be used elsewhere while it is selected into one.
    wxMemoryDC dc(picture);
    drawFitnessPlot(dc, size, points);
  }
  // The toolkit would report a failure in a message box; the caller words it in the status bar.
  const wxLogNull quiet;
  return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}

FitnessPlot::FitnessPlot(wxWindow* parent, const std::vector<FitnessPoint>& shownPoints)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "fitnessPlot"),
      points(shownPoints) {
  // Painted whole into a buffer, so that a repaint ten times a second does not flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &FitnessPlot::onPaint, this);
}

void FitnessPlot::onPaint(wxPaintEvent&) {
  // This context requires the paint background style that the constructor sets.
  wxAutoBufferedPaintDC dc(this);
  drawFitnessPlot(dc, GetClientSize(), points);
}

}  // namespace tavrel

// The fitness plot: two lines in their colours over labelled axes, in its own window and as PNG.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

#include "gui/FitnessPlot.h"
#include "gui/MainWindow.h"
#include "gui/Tavrel.h"

namespace tavrel {
namespace {

// Whether the pixel has the colour, give or take the blending of smoothed line edges.
bool hasColour(const wxImage& image, int x, int y, const wxColour& colour) {
  const auto near = [](int a, int b) { return a - b < 60 && b - a < 60; };
  return near(image.GetRed(x, y), colour.Red()) && near(image.GetGreen(x, y), colour.Green()) &&
         near(image.GetBlue(x, y), colour.Blue());
}

int pixelsOf(const wxImage& image, const wxColour& colour) {
  int count = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) count += hasColour(image, x, y, colour) ? 1 : 0;
  }
  return count;
}

// The lowest row (largest y) that holds the colour in the column, or -1.
int lowestRowOf(const wxImage& image, const wxColour& colour, int x) {
  for (int y = image.GetHeight() - 1; y >= 0; --y) {
    if (hasColour(image, x, y, colour)) return y;
  }
  return -1;
}

class PlotFile {
 public:
  PlotFile() : path(testing::TempDir() + "fitness-plot-" + std::to_string(::getpid()) + ".png") {}
  ~PlotFile() { std::remove(path.c_str()); }
  const std::string path;
};

TEST(FitnessPlot, SavesBothLinesAboveTheAxesAsPng) {
  // The best line climbs; the mean stays below it.
  std::vector<FitnessPoint> points;
  for (std::uint32_t g = 0; g <= 50; ++g) points.push_back({g, 100.0 + 10.0 * g, 50.0 + 5.0 * g});
  const PlotFile file;
  ASSERT_TRUE(saveFitnessPlot(points, wxSize(400, 300), file.path));
  const wxImage picture(file.path, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetSize(), wxSize(400, 300));
  EXPECT_GT(pixelsOf(picture, bestLineColour()), 200);
  EXPECT_GT(pixelsOf(picture, meanLineColour()), 200);
  // At the right end the best line stands higher (a smaller y) than the mean.
  const int x = 360;
  ASSERT_GE(lowestRowOf(picture, bestLineColour(), x), 0);
  EXPECT_LT(lowestRowOf(picture, bestLineColour(), x), lowestRowOf(picture, meanLineColour(), x));
}

TEST(FitnessPlot, WithoutPointsOnlyTheAxesAndTheLegendAreDrawn) {
  const PlotFile file;
  ASSERT_TRUE(saveFitnessPlot({}, wxSize(300, 200), file.path));
  const wxImage picture(file.path, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_GT(pixelsOf(picture, *wxBLACK), 300) << "axes and labels";
  // The legend's two short strokes, two pixels thick, and nothing more.
  for (const wxColour& colour : {bestLineColour(), meanLineColour()}) {
    EXPECT_GT(pixelsOf(picture, colour), 20);
    EXPECT_LT(pixelsOf(picture, colour), 100);
  }
}

TEST(FitnessPlot, UnwritablePathIsRefused) {
  EXPECT_FALSE(saveFitnessPlot({{0, 1.0, 1.0}}, wxSize(100, 100), "/nonexistent-folder/plot.png"));
}

TEST(FitnessPlot, ViewMenuOpensThePlotWindowAgainAfterItWasClosed) {
  MainWindow* window = Tavrel::openMainWindow();
  for (int opening = 0; opening < 2; ++opening) {
    wxCommandEvent choose(wxEVT_MENU, showPlotId);
    window->ProcessWindowEvent(choose);
    wxFrame& plotWindow = window->plotWindow();
    EXPECT_TRUE(plotWindow.IsShown());
    EXPECT_EQ(plotWindow.GetParent(), window);
    EXPECT_EQ(plotWindow.GetTitle(), "Tavrel - fitness");
    EXPECT_NE(wxWindow::FindWindowByName("fitnessPlot", &plotWindow), nullptr);
    plotWindow.Close();
    wxTheApp->ProcessIdle();
  }
  window->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace tavrel

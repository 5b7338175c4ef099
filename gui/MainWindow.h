#pragma once
// The one window of the desktop program: three run settings, the run button and the staff.
#include <cstdint>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "gui/DrawingArea.h"

namespace tavrel {

// The identifier of the run button "Pokreni".
constexpr int runButtonId = 1;

class MainWindow : public wxFrame {
 public:
  explicit MainWindow(const wxString& title);

  // Fills the three settings fields, in the order they are shown.
  void presetFields(const wxString& populationSize, const wxString& generations,
                    const wxString& mutationProbability);
  DrawingArea& staff() { return *drawingArea; }
  // The seed of the next runs; 0, the default, seeds each run from the clock.
  void setSeed(std::int32_t newSeed) { seed = newSeed; }

 private:
  void buildMenu();
  wxSizer* buildSettings(wxWindow* panel);
  void buildStaff(wxWindow* panel);
  void layOut(wxWindow* panel, wxSizer* settings);
  void onExitCommand(wxCommandEvent& event);
  void onRunCommand(wxCommandEvent& event);
  void refuse(const wxString& message, std::int64_t value);

  wxMenuBar* menuBar = nullptr;
  wxMenu* programMenu = nullptr;
  wxMenuItem* exitItem = nullptr;
  wxTextCtrl* populationSizeField = nullptr;
  wxTextCtrl* generationsField = nullptr;
  wxTextCtrl* mutationField = nullptr;
  wxButton* runButton = nullptr;
  DrawingArea* drawingArea = nullptr;
  std::int32_t seed = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tavrel

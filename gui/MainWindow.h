#pragma once
// The one window of the desktop program: three run settings, the run button and the staff.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <wx/button.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "gui/DrawingArea.h"
#include "melody/Composer.h"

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

  using ComposeFunction = std::function<std::optional<Melody>(const ComposeSettings&)>;
  // The run the command calls: the shared melody run, unless a test puts another in its place.
  void useComposeFunction(ComposeFunction run) { composeMelody = std::move(run); }

 private:
  void buildMenu();
  wxSizer* buildSettings(wxWindow* panel);
  void buildStaff(wxWindow* panel);
  void layOut(wxWindow* panel, wxSizer* settings);
  void onExitCommand(wxCommandEvent& event);
  void onRunCommand(wxCommandEvent& event);
  std::optional<ComposeSettings> readSettings();
  void showMelody(const std::optional<Melody>& best);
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
  ComposeFunction composeMelody = compose;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tavrel

#include "gui/MainWindow.h"

#include <iostream>
#include <optional>

#include <wx/menuitem.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "gui/FieldConversion.h"

namespace tavrel {
namespace {

constexpr int surfaceStep = 10;
constexpr int surfaceStepsWide = 85;
constexpr int surfaceStepsHigh = 10;

// The toolkit gives an item with a standard identifier its English help text when the help is
// empty, and would show it in the status bar; the exit item has no help text.
class ItemWithoutHelp : public wxMenuItem {
 public:
  ItemWithoutHelp(wxMenu* menu, int id, const wxString& text) : wxMenuItem(menu, id, text) {
    m_help.clear();
  }
};

}  // namespace

wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
  EVT_MENU(wxID_EXIT, MainWindow::onExitCommand)
  EVT_BUTTON(runButtonId, MainWindow::onRunCommand)
wxEND_EVENT_TABLE()

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(650, 250)) {
  buildMenu();
  CreateStatusBar();
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxNO_BORDER);
  wxSizer* settings = buildSettings(panel);
  buildStaff(panel);
  layOut(panel, settings);
  Centre(wxBOTH);
}

void MainWindow::presetFields(const wxString& populationSize, const wxString& generations,
                              const wxString& mutationProbability) {
  populationSizeField->SetValue(populationSize);
  generationsField->SetValue(generations);
  mutationField->SetValue(mutationProbability);
}

void MainWindow::buildMenu() {
  menuBar = new wxMenuBar;
  programMenu = new wxMenu;
  exitItem = programMenu->Append(new ItemWithoutHelp(programMenu, wxID_EXIT, "&Izlaz"));
  menuBar->Append(programMenu, "&Program");
  SetMenuBar(menuBar);
}

// The labels with their fields, row by row, and the run button. The fields carry their member
// names as window names, so that they can be found by name.
wxSizer* MainWindow::buildSettings(wxWindow* panel) {
  const auto field = [panel](const char* name) {
    return new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
  };
  auto* grid = new wxGridSizer(3, 2, 3, 3);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Velicina populacije:"), 0, wxEXPAND);
  grid->Add(populationSizeField = field("populationSizeField"), 0, wxEXPAND);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Broj generacija:"), 0, wxEXPAND);
  grid->Add(generationsField = field("generationsField"), 0, wxEXPAND);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Vjerojatnost mutacije:"), 0, wxEXPAND);
  grid->Add(mutationField = field("mutationField"), 0, wxEXPAND);
  runButton = new wxButton(panel, runButtonId, "Pokreni");
  return grid;
}

void MainWindow::buildStaff(wxWindow* panel) {
  drawingArea = new DrawingArea(panel);
  drawingArea->SetBackgroundColour(wxColour(255, 255, 255));
  drawingArea->SetScrollbars(surfaceStep, surfaceStep, surfaceStepsWide, surfaceStepsHigh, 0, 0);
  drawingArea->Scroll(0, 0);
}

// The staff on the left takes the spare width; the settings and the button stand on the right.
void MainWindow::layOut(wxWindow* panel, wxSizer* settings) {
  auto* staffColumn = new wxBoxSizer(wxVERTICAL);
  staffColumn->Add(drawingArea, 1, wxEXPAND | wxALL, 10);

  auto* settingsRow = new wxBoxSizer(wxHORIZONTAL);
  settingsRow->Add(settings, 1, wxEXPAND);
  auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
  buttonRow->Add(runButton, 1);
  auto* settingsColumn = new wxBoxSizer(wxVERTICAL);
  settingsColumn->Add(settingsRow, 0, wxEXPAND);
  settingsColumn->Add(0, 10);
  settingsColumn->Add(buttonRow, 0, wxALIGN_RIGHT | wxRIGHT, 10);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(staffColumn, 1, wxEXPAND | wxALL, 2);
  top->Add(settingsColumn, 0, wxEXPAND | wxTOP | wxRIGHT, 10);
  panel->SetSizer(top);
}

void MainWindow::onExitCommand(wxCommandEvent&) { Close(true); }

void MainWindow::onRunCommand(wxCommandEvent&) {
  const std::optional<ComposeSettings> settings = readSettings();
  if (!settings) {
    return;
  }
  const wxBusyCursor busy;
  showMelody(composeMelody(*settings));
}

// A field that is not a number ends the command silently; a number the run cannot use is
// refused with a message in the status bar, since it would crash the run or make no sense.
std::optional<ComposeSettings> MainWindow::readSettings() {
  const std::optional<std::int32_t> populationSize = toWholeNumber(populationSizeField->GetValue());
  const std::optional<std::int32_t> generations = toWholeNumber(generationsField->GetValue());
  const std::optional<double> mutationProbability = toRealNumber(mutationField->GetValue());
  if (!populationSize || !generations || !mutationProbability) {
    return std::nullopt;
  }
  if (*populationSize < 1) {
    refuse("Velicina populacije mora biti barem 1.", *populationSize);
    return std::nullopt;
  }
  if (*generations < 0) {
    refuse("Broj generacija ne smije biti negativan.", *generations);
    return std::nullopt;
  }
  if (!populationFitsInMemory(static_cast<std::uint64_t>(*populationSize))) {
    refuse("Populacija je prevelika za raspolozivu memoriju.", *populationSize);
    return std::nullopt;
  }
  ComposeSettings settings;
  settings.populationSize = static_cast<std::uint32_t>(*populationSize);
  settings.generations = static_cast<std::uint32_t>(*generations);
  settings.mutationProbability = *mutationProbability;
  settings.seed = seed;
  settings.trace = &std::cout;
  return settings;
}

void MainWindow::showMelody(const std::optional<Melody>& best) {
  if (!best) {
    SetStatusText("Evolucija nije dala najbolju melodiju.");
    return;
  }
  drawingArea->setNotes(best->notes);
  SetStatusText(wxString::Format("Najbolji fitness: %d", static_cast<int>(best->fitness)));
  drawingArea->Refresh(true);
}

void MainWindow::refuse(const wxString& message, std::int64_t value) {
  SetStatusText(message);
  std::cerr << message.utf8_string() << " (upisano: " << value << ")" << std::endl;
}

}  // namespace tavrel

#include "gui/MainWindow.h"

#include <algorithm>
#include <iostream>

#include <wx/filedlg.h>
#include <wx/menuitem.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <vendil/framework/NumberConversion.h>
#include "gui/FitnessPlot.h"

namespace tavrel {
namespace {

constexpr int surfaceStep = 10;
constexpr int surfaceStepsWide = 85;
constexpr int surfaceStepsHigh = 10;
constexpr int plotWidth = 640;
constexpr int plotHeight = 400;

// The toolkit gives an item with a standard identifier its English help text when the help is
// empty, and would show it in the status bar; the exit item has no help text.
class ItemWithoutHelp : public wxMenuItem {
 public:
  ItemWithoutHelp(wxMenu* menu, int id, const wxString& text) : wxMenuItem(menu, id, text) { m_help.clear(); }
};

// Each refusal of a settings text in the window's words.
const char* messageFor(SettingsRefusal refusal) {
  switch (refusal) {
    case SettingsRefusal::populationNotWhole: return "Velicina populacije mora biti cijeli broj.";
    case SettingsRefusal::populationBelowOne: return "Velicina populacije mora biti barem 1.";
    case SettingsRefusal::populationBeyondMemory: return "Populacija je prevelika za raspolozivu memoriju.";
    case SettingsRefusal::generationsNotWhole: return "Broj generacija mora biti cijeli broj.";
    case SettingsRefusal::generationsBelowOne: return "Broj generacija mora biti barem 1.";
    case SettingsRefusal::generationsBeyondRange: return "Broj generacija smije biti najvise 4294967295.";
    case SettingsRefusal::mutationNotReal: return "Vjerojatnost mutacije mora biti broj.";
    case SettingsRefusal::mutationOutsideUnit: return "Vjerojatnost mutacije mora biti izmedu 0 i 1.";
  }
  return "";
}

}  // namespace

wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
  EVT_MENU(wxID_EXIT, MainWindow::onExitCommand)
  EVT_MENU(stopId, MainWindow::onStopCommand)
  EVT_BUTTON(runButtonId, MainWindow::onRunCommand)
  EVT_BUTTON(stopId, MainWindow::onStopCommand)
  EVT_MENU(showPlotId, MainWindow::onShowPlotCommand)
  EVT_MENU(savePlotId, MainWindow::onSavePlotCommand)
  EVT_CLOSE(MainWindow::onClose)
wxEND_EVENT_TABLE()

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(650, 250)),
      runs(
          *this, [this](const std::vector<FitnessPoint>& points) { showProgress(points); },
          [this](const std::optional<Melody>& best, bool stopped) { runFinished(best, stopped); }) {
  buildMenu();
  // The fitness of the melody shown, and beside it the seed that composes it again.
  CreateStatusBar(2);
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  wxSizer* settings = buildSettings(panel);
  buildStaff(panel);
  layOut(panel, settings);
  showRunning(false);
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
  stopItem = programMenu->Append(stopId, "&Zaustavi");
  exitItem = programMenu->Append(new ItemWithoutHelp(programMenu, wxID_EXIT, "&Izlaz"));
  menuBar->Append(programMenu, "&Program");
  viewMenu = new wxMenu;
  viewMenu->Append(showPlotId, "&Graf fitnessa\tCtrl+G");
  viewMenu->Append(savePlotId, "&Spremi graf kao PNG...");
  menuBar->Append(viewMenu, "P&rikaz");
  melodyItems = std::make_unique<MelodyMenu>(*this, *menuBar);
  SetMenuBar(menuBar);
}

// The labels with their fields, row by row, and the buttons. The fields and the gauge carry their
// member names as window names, so that they can be found by name.
wxSizer* MainWindow::buildSettings(wxWindow* panel) {
  const auto field = [panel](const char* name) {
    return new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
  };
  auto* grid = new wxGridSizer(4, 2, 3, 3);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Velicina populacije:"), 0, wxEXPAND);
  grid->Add(populationSizeField = field("populationSizeField"), 0, wxEXPAND);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Broj generacija:"), 0, wxEXPAND);
  grid->Add(generationsField = field("generationsField"), 0, wxEXPAND);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Vjerojatnost mutacije:"), 0, wxEXPAND);
  grid->Add(mutationField = field("mutationField"), 0, wxEXPAND);
  grid->Add(new wxStaticText(panel, wxID_ANY, "Sjeme:"), 0, wxEXPAND);
  grid->Add(seedField = field("seedField"), 0, wxEXPAND);
  runButton = new wxButton(panel, runButtonId, "Pokreni");
  stopButton = new wxButton(panel, stopId, "Zaustavi");
  progressGauge = new wxGauge(panel, wxID_ANY, gaugeRange, wxDefaultPosition, wxDefaultSize,
                              wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "progressGauge");
  return grid;
}

void MainWindow::buildStaff(wxWindow* panel) {
  drawingArea = new DrawingArea(panel);
  drawingArea->SetBackgroundColour(wxColour(255, 255, 255));
  drawingArea->SetScrollbars(surfaceStep, surfaceStep, surfaceStepsWide, surfaceStepsHigh, 0, 0);
  drawingArea->Scroll(0, 0);
}

// The staff on the left takes the spare width; the settings, the buttons and the gauge stand on
// the right.
void MainWindow::layOut(wxWindow* panel, wxSizer* settings) {
  auto* staffColumn = new wxBoxSizer(wxVERTICAL);
  staffColumn->Add(drawingArea, 1, wxEXPAND | wxALL, 10);

  auto* settingsRow = new wxBoxSizer(wxHORIZONTAL);
  settingsRow->Add(settings, 1, wxEXPAND);
  auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
  buttonRow->Add(stopButton, 1, wxRIGHT, 5);
  buttonRow->Add(runButton, 1);
  auto* settingsColumn = new wxBoxSizer(wxVERTICAL);
  settingsColumn->Add(settingsRow, 0, wxEXPAND);
  settingsColumn->Add(0, 10);
  settingsColumn->Add(buttonRow, 0, wxALIGN_RIGHT | wxRIGHT, 10);
  settingsColumn->Add(0, 10);
  settingsColumn->Add(progressGauge, 0, wxEXPAND | wxRIGHT, 10);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(staffColumn, 1, wxEXPAND | wxALL, 2);
  top->Add(settingsColumn, 0, wxEXPAND | wxTOP | wxRIGHT, 10);
  panel->SetSizer(top);
}

void MainWindow::onExitCommand(wxCommandEvent&) { Close(true); }

void MainWindow::onRunCommand(wxCommandEvent&) {
  if (runs.running()) {
    return;
  }
  const std::optional<ComposeSettings> settings = readSettings();
  if (!settings) {
    return;
  }
  runGenerations = settings->generations;
  runSettings = *settings;
  progressGauge->SetValue(0);
  history.clear();
  if (plot != nullptr) {
    plot->Refresh();
  }
  runs.start(*settings);
  showRunning(true);
}

void MainWindow::onStopCommand(wxCommandEvent&) { runs.stop(); }

void MainWindow::onShowPlotCommand(wxCommandEvent&) {
  plotWindow().Show();
  plotWindow().Raise();
}

void MainWindow::onSavePlotCommand(wxCommandEvent&) {
  wxFileDialog dialog(this, "Spremi graf fitnessa", "", "fitness.png", "PNG (*.png)|*.png",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) {
    return;
  }
  const wxString path = dialog.GetPath();
  SetStatusText(saveFitnessPlot(history, wxSize(plotWidth, plotHeight), path)
                    ? "Graf je spremljen: " + path
                    : "Graf nije spremljen: " + path);
}

wxFrame& MainWindow::plotWindow() {
  if (plotFrame == nullptr) {
    plotFrame =
        new wxFrame(this, wxID_ANY, "Tavrel - fitness", wxDefaultPosition, wxSize(plotWidth, plotHeight));
    plot = new FitnessPlot(plotFrame, history);
    // Closed, it goes; the history stays here for the next one.
    plotFrame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      plotFrame = nullptr;
      plot = nullptr;
      event.Skip();
    });
  }
  return *plotFrame;
}

// The window goes at once; the program ends when the run has finished its current generation.
void MainWindow::onClose(wxCloseEvent& event) {
  if (runs.running()) {
    Hide();
    runs.stopAndWait();
  }
  event.Skip();
}

// A refused field gives a message in the status bar and one line on standard error.
std::optional<ComposeSettings> MainWindow::readSettings() {
  ComposeSettings settings;
  const SettingsTexts texts{populationSizeField->GetValue().utf8_string(),
                            generationsField->GetValue().utf8_string(),
                            mutationField->GetValue().utf8_string()};
  if (const std::optional<SettingsRefusal> refusal = tavrel::readSettings(texts, settings)) {
    refuse(*refusal);
    return std::nullopt;
  }
  const std::optional<std::int32_t> chosenSeed = readSeed();
  if (!chosenSeed) {
    return std::nullopt;
  }
  settings.seed = *chosenSeed;
  settings.trace = &std::cout;
  return settings;
}

void MainWindow::refuse(SettingsRefusal refusal) {
  const char* message = messageFor(refusal);
  SetStatusText(message);
  std::cerr << message << " (upisano: " << fieldOf(refusal).GetValue().utf8_string() << ")" << std::endl;
}

// An empty field (or 0) draws a fresh seed, installed as a typed one would be.
std::optional<std::int32_t> MainWindow::readSeed() {
  const std::string text = seedField->GetValue().utf8_string();
  if (text.find_first_not_of(" \t") == std::string::npos) {
    return freshSeed();
  }
  const std::optional<std::int64_t> value = vendil::toWholeNumber(text.c_str());
  if (!value || *value < INT32_MIN || *value > INT32_MAX) {
    const char* message = "Sjeme mora biti cijeli broj od -2147483648 do 2147483647.";
    SetStatusText(message);
    std::cerr << message << " (upisano: " << text << ")" << std::endl;
    return std::nullopt;
  }
  return *value != 0 ? static_cast<std::int32_t>(*value) : freshSeed();
}

const wxTextCtrl& MainWindow::fieldOf(SettingsRefusal refusal) const {
  switch (refusal) {
    case SettingsRefusal::populationNotWhole:
    case SettingsRefusal::populationBelowOne:
    case SettingsRefusal::populationBeyondMemory: return *populationSizeField;
    case SettingsRefusal::generationsNotWhole:
    case SettingsRefusal::generationsBelowOne:
    case SettingsRefusal::generationsBeyondRange: return *generationsField;
    case SettingsRefusal::mutationNotReal:
    case SettingsRefusal::mutationOutsideUnit: break;
  }
  return *mutationField;
}

void MainWindow::showRunning(bool underWay) {
  runButton->Enable(!underWay);
  stopButton->Enable(underWay);
  stopItem->Enable(underWay);
}

void MainWindow::showProgress(const std::vector<FitnessPoint>& points) {
  history.insert(history.end(), points.begin(), points.end());
  if (plot != nullptr) {
    plot->Refresh();
  }
  const FitnessPoint& last = points.back();
  const std::uint64_t done = std::min<std::uint64_t>(last.generation, runGenerations);
  progressGauge->SetValue(runGenerations == 0 ? gaugeRange
                                              : static_cast<int>(done * gaugeRange / runGenerations));
  SetStatusText(wxString::Format(wxString::FromUTF8("Generacija %u / %u \u00b7 najbolji fitness %d"),
                                 last.generation, runGenerations, static_cast<int>(last.best)));
}

void MainWindow::runFinished(const std::optional<Melody>& best, bool stopped) {
  showRunning(false);
  if (stopped) {
    SetStatusText("Evolucija je zaustavljena; prethodna melodija je zadrzana.");
    return;
  }
  showMelody(best);
}

void MainWindow::showMelody(const std::optional<Melody>& best) {
  if (!best) {
    SetStatusText("Evolucija nije dala najbolju melodiju.");
    return;
  }
  drawingArea->setNotes(best->notes);
  SetStatusText(wxString::Format("Najbolji fitness: %d", static_cast<int>(best->fitness)));
  SetStatusText(wxString::Format("Sjeme: %d", runSettings.seed), 1);
  melodyItems->setMelody(Score{best->notes, runSettings});
  drawingArea->Refresh(true);
}

}  // namespace tavrel

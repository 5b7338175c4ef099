/*
 * Runs the main window of a melody composer. startRun turns the fields into settings and hands
 * them to runs, which reports back through showProgress and runFinished. A finished melody becomes
 * an entry in melodies, and showEntry carries the current entry to the staff, the status bar, the
 * melody menu and the list. The member history is separate: it holds the fitness points of the
 * latest run, which the plot window reads by reference. While a run works, the setting fields are
 * disabled and stepping through entries, opening a history and recording note edits are refused.
 */
#include "gui/MainWindow.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <utility>

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/menuitem.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <vendil/framework/NumberConversion.h>
#include "gui/FitnessPlot.h"
#include "gui/StatusMessage.h"
#include "melody/Key.h"
#include "melody/MelodyStyle.h"

namespace tavrel {
namespace {

constexpr int surfaceStep = 10;
// In steps of 10 pixels the surface is 85 steps wide and 10 high.
constexpr int surfaceStepsWide = staffSurfaceWidth / surfaceStep;
constexpr int surfaceStepsHigh = staffSurfaceHeight / surfaceStep;
constexpr int plotWidth = 640;
constexpr int plotHeight = 400;
// The warning wraps to the width of the settings column.
constexpr int reachWarningWidth = 260;

// The toolkit gives an item with a standard identifier its English help text when the help is
// empty, and would show it in the status bar; the exit item has no help text.
class ItemWithoutHelp : public wxMenuItem {
 public:
  ItemWithoutHelp(wxMenu* menu, int id, const wxString& text) : wxMenuItem(menu, id, text) { m_help.clear(); }
};

// Each refusal of a settings text in the window's words.
const char* messageFor(SettingsRefusal refusal) {
  // There is no default case, so a compiler can point out a refusal added without a message. The
  // empty text after the switch serves a value outside the enumeration.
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

// The menu items and the buttons share identifiers, so both ways lead to the same run and stop
// handlers. The history commands are caught as a range, so their identifiers have to lie between
// historyBackId and historyOpenId.
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
  EVT_MENU(wxID_EXIT, MainWindow::onExitCommand)
  EVT_MENU(runButtonId, MainWindow::onRunCommand)
  EVT_MENU(continueId, MainWindow::onContinueCommand)
  EVT_MENU_RANGE(historyBackId, historyOpenId, MainWindow::onHistoryCommand)
  EVT_CHAR_HOOK(MainWindow::onCharHook)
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
          *this,
          [this](const std::vector<FitnessPoint>& points, const Melody& best) { showProgress(points, best); },
          [this](const std::optional<Melody>& best, bool stopped) { runFinished(best, stopped); }) {
  // The order of these calls matters: layOut places the staff that buildStaff creates,
  // fitWholeStaff measures the sizer that layOut installs, and showRunning switches menu items,
  // buttons and fields that must all exist by then.
  buildMenu();
  createStatusFields(*this);
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  wxSizer* settings = buildSettings(panel);
  wxWindow* choices = buildChoices(panel);
  buildStaff(panel);
  layOut(panel, settings, choices);
  fitWholeStaff(panel);
  drawingArea->onEdit(
      [this](std::size_t position, std::int8_t from, std::int8_t to) { noteEdited(position, from, to); });
  // An empty path stands for a cancelled dialog; saveHistory and openHistory then return without a
  // message.
  chooseHistoryFile = [this](bool saving) {
    wxFileDialog dialog(this, saving ? "Spremi povijest melodija" : "Otvori povijest melodija", "",
                        "povijest.xml", "XML (*.xml)|*.xml",
                        saving ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
  };
  showRunning(false);
  Centre(wxBOTH);
}

void MainWindow::presetFields(const wxString& populationSize, const wxString& generations,
                              const wxString& mutationProbability) {
  // SetValue raises a text event, so presetting the population also updates the reach warning.
  populationSizeField->SetValue(populationSize);
  generationsField->SetValue(generations);
  mutationField->SetValue(mutationProbability);
}

void MainWindow::buildMenu() {
  menuBar = new wxMenuBar;
  programMenu = new wxMenu;
  // The part of a label after the tab is its keyboard shortcut, which the toolkit installs
  // together with the menu bar.
  programMenu->Append(runButtonId, "&Pokreni\tCtrl+R");
  programMenu->Append(continueId, "&Nastavi od ove melodije\tCtrl+Shift+R");
  stopItem = programMenu->Append(stopId, "&Zaustavi");
  exitItem = programMenu->Append(new ItemWithoutHelp(programMenu, wxID_EXIT, "&Izlaz"));
  menuBar->Append(programMenu, "&Program");
  viewMenu = new wxMenu;
  viewMenu->Append(showPlotId, "&Graf fitnessa\tCtrl+G");
  viewMenu->Append(savePlotId, "&Spremi graf kao PNG...");
  menuBar->Append(viewMenu, "P&rikaz");
  melodyItems = std::make_unique<MelodyMenu>(*this, *menuBar);
  auto* historyMenu = new wxMenu;
  historyMenu->Append(historyBackId, "&Natrag\tAlt+Left");
  historyMenu->Append(historyForwardId, "Na&prijed\tAlt+Right");
  historyMenu->Append(historyListId, "&Popis melodija\tCtrl+H");
  historyMenu->AppendSeparator();
  historyMenu->Append(historySaveId, "&Spremi povijest...");
  historyMenu->Append(historyOpenId, "&Otvori povijest...");
  menuBar->Append(historyMenu, "Po&vijest");
  SetMenuBar(menuBar);
}

// The labels with their fields, row by row, and the buttons. The fields and the gauge carry their
// member names as window names, so that they can be found by name.
wxSizer* MainWindow::buildSettings(wxWindow* panel) {
  // The fields start empty. presetFields fills the first three, while an empty seed field is valid
  // input that readSeed understands.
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
  // The handler uses controls that buildChoices creates, so the text of this field must not change
  // before that method has run.
  populationSizeField->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { showReachWarning(); });
  return grid;
}

// The choices beyond the three settings, folded away at first so that the window starts as it
// always has: how the melody sounds, and the generator the run draws with.
wxWindow* MainWindow::buildChoices(wxWindow* panel) {
  // wxCP_NO_TLW_RESIZE keeps the pane from resizing the window by itself; fitChoices does that
  // when the pane is folded or unfolded.
  choicesPane =
      new wxCollapsiblePane(panel, wxID_ANY, "Ostali izbori", wxDefaultPosition, wxDefaultSize,
                            wxCP_DEFAULT_STYLE | wxCP_NO_TLW_RESIZE, wxDefaultValidator, "choicesPane");
  wxWindow* pane = choicesPane->GetPane();
  const auto spin = [pane](const char* name, int low, int high, int initial) {
    return new wxSpinCtrl(pane, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low, high,
                          initial, name);
  };
  // The controls hold their values within the given limits, so the code that reads tempo and
  // instrument does no checking. The initial values are those of a default Score.
  tempoField = spin("tempoField", lowestTempo, highestTempo, Score().tempo);
  instrumentField = spin("instrumentField", 0, highestInstrument, Score().instrument);
  // The order counts: chosenGenerator takes the entry at index 1 for the wide generator.
  const wxString generators[] = {"jednostavni (15-bitni)", "64-bitni"};
  generatorField = new wxChoice(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, generators, 0,
                                wxDefaultValidator, "generatorField");
  generatorField->SetSelection(0);
  const auto choice = [pane](const char* name, const wxArrayString& items, int initial) {
    auto* field =
        new wxChoice(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0, wxDefaultValidator, name);
    field->SetSelection(initial);
    return field;
  };
  wxArrayString styles, tonics, modeNames;
  // Each list is filled in the order of its array, because readSettings uses the selected index
  // directly: entry 2 of the style list is melodyStyles[2]. Sorting a list or leaving out an item
  // would select the wrong value. For the tonic the index is itself the tonic number.
  for (const MelodyStyle style : melodyStyles) styles.Add(styleName(style));
  for (int tonic = 0; tonic < pitchClasses; ++tonic) tonics.Add(tonicName(tonic));
  for (const Mode mode : modes) modeNames.Add(modeName(mode));
  styleField = choice("styleField", styles, 0);
  tonicField = choice("tonicField", tonics, Key{}.tonic);
  modeField = choice("modeField", modeNames, 0);
  rhythmField = new wxCheckBox(pane, wxID_ANY, "Trajanja nota (osmine do polovinki)", wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "rhythmField");
  reachWarning = new wxStaticText(pane, wxID_ANY,
                                  "Jednostavni generator doseze samo prvih 32768 clanova populacije; "
                                  "ostali nikad ne evoluiraju. Odaberite 64-bitni generator.",
                                  wxDefaultPosition, wxDefaultSize, 0, "reachWarning");
  reachWarning->SetForegroundColour(wxColour(160, 0, 0));
  reachWarning->Wrap(reachWarningWidth);
  reachWarning->Hide();
  const std::pair<const char*, wxWindow*> rows[] = {{"Tempo (cetvrtinki u minuti):", tempoField},
                                                    {"Instrument (General MIDI):", instrumentField},
                                                    {"Generator:", generatorField},
                                                    {"Stil ocjene:", styleField},
                                                    {"Tonika:", tonicField},
                                                    {"Nacin:", modeField}};
  // The row count follows the table above, so a new choice needs only a new line there.
  auto* grid = new wxFlexGridSizer(static_cast<int>(std::size(rows)), 2, 3, 3);
  grid->AddGrowableCol(1);
  for (const auto& [label, field] : rows) {
    grid->Add(new wxStaticText(pane, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field, 0, wxEXPAND);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND);
  column->Add(rhythmField, 0, wxTOP, 5);
  column->Add(reachWarning, 0, wxTOP, 5);
  pane->SetSizer(column);
  // Tempo and instrument act at once on the melody shown. Style, key, generator and rhythm are
  // read when the next run starts.
  tempoField->Bind(wxEVT_SPINCTRL, &MainWindow::onSoundChosen, this);
  instrumentField->Bind(wxEVT_SPINCTRL, &MainWindow::onSoundChosen, this);
  generatorField->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { showReachWarning(); });
  choicesPane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent&) { fitChoices(); });
  return choicesPane;
}

void MainWindow::buildStaff(wxWindow* panel) {
  drawingArea = new DrawingArea(panel);
  drawingArea->SetBackgroundColour(wxColour(255, 255, 255));
  // The arguments give 85 by 10 scroll units of 10 pixels, a surface of 850 by 100. The staff
  // replaces this virtual size with a scaled one whenever it is resized.
  drawingArea->SetScrollbars(surfaceStep, surfaceStep, surfaceStepsWide, surfaceStepsHigh, 0, 0);
  drawingArea->Scroll(0, 0);
}

// The staff on the left takes the spare width; the settings, the buttons and the gauge stand on
// the right.
void MainWindow::layOut(wxWindow* panel, wxSizer* settings, wxWindow* choices) {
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
  settingsColumn->Add(choices, 0, wxEXPAND | wxTOP | wxRIGHT, 10);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(staffColumn, 1, wxEXPAND | wxALL, 2);
  top->Add(settingsColumn, 0, wxEXPAND | wxTOP | wxRIGHT, 10);
  panel->SetSizer(top);
}

// The window opens wide enough for the whole staff at full size; made narrower, the staff shrinks.
void MainWindow::fitWholeStaff(wxWindow* panel) {
  // The full size is set as the minimum just long enough to measure the layout with it, then
  // released so that a narrower window can shrink the staff. The larger of the present and the
  // needed size is taken, so the window can grow here but not shrink.
  drawingArea->SetMinSize(wxSize(staffSurfaceWidth, staffSurfaceHeight));
  const wxSize needed = panel->GetSizer()->GetMinSize();
  drawingArea->SetMinSize(wxDefaultSize);
  const wxSize client = GetClientSize();
  SetClientSize(std::max(client.GetWidth(), needed.GetWidth()),
                std::max(client.GetHeight(), needed.GetHeight()));
}

// The forced close still passes through onClose, which waits for a working run.
void MainWindow::onExitCommand(wxCommandEvent&) { Close(true); }

// An empty start melody asks for a run that continues from nothing.
void MainWindow::onRunCommand(wxCommandEvent&) { startRun({}); }

// The melody shown, edited or not, goes into the next run's initial population.
void MainWindow::onContinueCommand(wxCommandEvent&) {
  // The melody with lengths holds a pitch for every eighth, which a shown melody does not give.
  if (rhythmField->GetValue()) {
    showMessage(*this, "Nastavak od melodije moguc je samo bez trajanja nota.");
    return;
  }
  // The size test also catches an empty staff, where there is no melody to continue from.
  if (drawingArea->shownNotes().size() != melodyLength) {
    showMessage(*this, "Nema melodije od koje bi se nastavilo.");
    return;
  }
  startRun(std::vector<std::int8_t>(drawingArea->shownNotes()));
}

// Both run commands end here. Nothing changes until the settings have been accepted, so a refused
// field leaves the staff, the gauge and the plotted points as they were.
void MainWindow::startRun(std::vector<std::int8_t> startMelody) {
  if (runs.running()) {
    return;
  }
  std::optional<ComposeSettings> settings = readSettings();
  if (!settings) {
    return;
  }
  settings->startMelody = std::move(startMelody);
  // Kept for the callbacks: showProgress needs the generation count and the key, and showMelody
  // stores the settings with the melody they produced.
  runGenerations = settings->generations;
  runSettings = *settings;
  drawingArea->selectNote(std::nullopt);
  progressGauge->SetValue(0);
  // Emptied in place, because an open plot window holds a reference to this vector.
  history.clear();
  if (plot != nullptr) {
    plot->Refresh();
  }
  runs.start(*settings);
  showRunning(true);
}

// The fields stay disabled after this call; they are released when runFinished arrives.
void MainWindow::onStopCommand(wxCommandEvent&) { runs.stop(); }

void MainWindow::onShowPlotCommand(wxCommandEvent&) {
  // The first call creates the window if there is none. Raise brings forward one that is already
  // open but covered.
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
  // The picture has a fixed size of 640 by 400 whatever the size of the plot window, and it can be
  // saved without that window being open.
  showMessage(*this, saveFitnessPlot(history, wxSize(plotWidth, plotHeight), path)
                         ? "Graf je spremljen: " + path
                         : "Graf nije spremljen: " + path);
}

// Creates the window on demand. plotFrame and plot are set and cleared together; startRun and
// showProgress test plot before asking for a repaint.
wxFrame& MainWindow::plotWindow() {
  if (plotFrame == nullptr) {
    plotFrame =
        new wxFrame(this, wxID_ANY, "Tavrel - fitness", wxDefaultPosition, wxSize(plotWidth, plotHeight));
    plot = new FitnessPlot(plotFrame, history);
    // Closed, it goes; the history stays here for the next one.
    plotFrame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      // The pointers are cleared before Skip lets the default handling destroy the frame;
      // otherwise the next progress report would refresh a window that is gone.
      plotFrame = nullptr;
      plot = nullptr;
      event.Skip();
    });
  }
  return *plotFrame;
}

// The window goes at once; the program ends when the run has finished its current generation.
void MainWindow::onClose(wxCloseEvent& event) {
  // The callbacks given to runs capture this window, so it has to wait for the run before default
  // handling destroys it.
  if (runs.running()) {
    Hide();
    runs.stopAndWait();
  }
  event.Skip();
}

// While a run works the staff is the run's; the list can still be looked at and saved.
void MainWindow::onHistoryCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (runs.running() && (id == historyBackId || id == historyForwardId)) return;
  // The default case serves historyOpenId, the one identifier of the range without a case of its
  // own. An identifier added to the range needs a case, or it would open a file.
  switch (id) {
    case historyBackId:
      if (melodies.back()) showEntry();
      break;
    case historyForwardId:
      if (melodies.forward()) showEntry();
      break;
    case historyListId:
      historyWindow().Show();
      historyWindow().Raise();
      break;
    case historySaveId: saveHistory(); break;
    default: openHistory(); break;
  }
}

// The empty history is refused before the dialog, so the user is not asked for a file that would
// not be written.
void MainWindow::saveHistory() {
  if (melodies.empty()) {
    showMessage(*this, "Povijest je prazna.");
    return;
  }
  const std::string path = chooseHistoryFile(true);
  if (path.empty()) return;
  std::string reason;
  // The condition is evaluated first, so reason is already filled when the failure text is put
  // together. The path is UTF-8 and has to be decoded for display.
  showMessage(*this, wxString::FromUTF8(melodies.save(path, &reason)
                                            ? "Povijest je spremljena: " + path
                                            : "Povijest nije spremljena: " + path + ": " + reason));
}

void MainWindow::openHistory() {
  // onHistoryCommand lets this command through during a run, so the refusal stands here, before
  // the dialog.
  if (runs.running()) return;
  const std::string path = chooseHistoryFile(false);
  if (path.empty()) return;
  std::string reason;
  // On failure the method returns before showEntry, so the staff and the status fields stay as
  // they are.
  if (!melodies.open(path, &reason)) {
    showMessage(*this, wxString::FromUTF8("Povijest nije otvorena: " + path + ": " + reason));
    return;
  }
  showEntry();
  showMessage(*this, wxString::FromUTF8("Povijest je otvorena: " + path));
}

// Creates the list window on demand, like plotWindow, and clears its pointers on closing so that
// showEntry knows there is no list to fill.
wxFrame& MainWindow::historyWindow() {
  if (historyFrame == nullptr) {
    historyFrame =
        new wxFrame(this, wxID_ANY, "Tavrel - povijest", wxDefaultPosition, wxSize(plotWidth, plotHeight));
    historyList = new wxListBox(historyFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE, wxDefaultValidator, "historyList");
    historyList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
      // During a run a click marks a line in the list but does not change the current entry.
      if (!runs.running() && melodies.select(static_cast<std::size_t>(event.GetSelection()))) showEntry();
    });
    historyFrame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      historyFrame = nullptr;
      historyList = nullptr;
      event.Skip();
    });
    // showEntry fills the list, so it has to follow the assignment of historyList.
    showEntry();
  }
  return *historyFrame;
}

// Brings the views into line with the current entry and has to follow a change of entry or
// content. The list is rebuilt before the test for an empty history, so it is emptied too when
// nothing is left.
void MainWindow::showEntry() {
  if (historyList != nullptr) {
    wxArrayString lines;
    for (std::size_t i = 0; i < melodies.size(); ++i)
      lines.Add(wxString::FromUTF8(describeEntry(melodies.at(i))));
    historyList->Set(lines);
    // Setting the selection in code raises no list event, so this does not lead back into
    // showEntry.
    if (!melodies.empty()) historyList->SetSelection(static_cast<int>(melodies.currentIndex()));
  }
  if (melodies.empty()) return;
  const HistoryEntry& entry = melodies.current();
  // Key and lengths come from the entry and not from the fields, so an older melody appears in the
  // key it was composed in.
  drawingArea->setNotes(entry.score.notes, entry.score.run.key, entry.score.lengths);
  SetStatusText(wxString::Format("Najbolji fitness: %d", static_cast<int>(entry.fitness)),
                fitnessStatusField);
  SetStatusText(wxString::Format("Sjeme: %d", entry.score.run.seed), seedStatusField);
  melodyItems->setMelody(entry.score);
  drawingArea->Refresh(true);
}

// The first edit of a composed melody makes a new entry, so that the composed one stays; further
// edits change that entry. Each edit is recorded beside the run that composed the melody.
// A note moved while a run works is on a staff the run repaints; it is not kept.
void MainWindow::noteEdited(std::size_t position, std::int8_t from, std::int8_t to) {
  if (runs.running() || melodies.empty()) return;
  // The changes are made on a copy, so a composed entry stays untouched in the history when the
  // edited one is added beside it.
  HistoryEntry entry = melodies.current();
  const bool firstEdit = entry.edits.empty();
  // The staff has stored the move before it calls this handler, so its notes already contain the
  // edit.
  entry.score.notes = drawingArea->shownNotes();
  entry.score.tempo = tempoField->GetValue();
  entry.score.instrument = instrumentField->GetValue();
  // Scored with the style and key of the run that composed the melody, whatever the fields say
  // now, so the value can be compared with the one before the edit.
  entry.fitness =
      scoreMelody(entry.score.notes, entry.score.run.style, entry.score.run.key, entry.score.lengths).score;
  // Moving position 4 from 7 to 8 records "4:7>8"; moving it once more makes "4:7>8 4:8>9".
  // Positions count from 0 here.
  entry.edits += (firstEdit ? "" : " ") + std::to_string(position) + ":" + std::to_string(from) + ">" +
                 std::to_string(to);
  // Remembered before showEntry replaces the melody and set again afterwards, so that the next
  // arrow key moves the same note.
  const std::optional<std::size_t> selected = drawingArea->selectedNote();
  if (firstEdit) {
    melodies.add(std::move(entry));
  } else {
    melodies.replaceCurrent(std::move(entry));
  }
  showEntry();
  drawingArea->selectNote(selected);
  // The message counts notes from 1, unlike the edit record: position 4 is reported as note 5.
  showMessage(*this,
              wxString::Format("Nota %d je premjestena; fitness uredene melodije: %d",
                               static_cast<int>(position) + 1, static_cast<int>(melodies.current().fitness)));
}

void MainWindow::onCharHook(wxKeyEvent& event) {
  // This hook sees a key before the focused control does. A space typed into a text field must
  // stay text; elsewhere, returning without Skip keeps it from also pressing a focused button.
  const bool typing = wxDynamicCast(FindFocus(), wxTextCtrl) != nullptr;
  if (event.GetKeyCode() == WXK_SPACE && !typing && !event.HasAnyModifiers()) {
    melodyItems->togglePlaying();
    return;
  }
  // Escape is consumed only while a melody plays; otherwise it goes on to the usual handling.
  if (event.GetKeyCode() == WXK_ESCAPE && melodyItems->playing()) {
    melodyItems->stopPlaying();
    return;
  }
  event.Skip();
}

void MainWindow::onSoundChosen(wxCommandEvent&) {
  melodyItems->setSound(tempoField->GetValue(), instrumentField->GetValue());
}

// Runs when the population text or the generator changes. The fields are read as they stand,
// possibly half typed, so no message is given for unusable text.
void MainWindow::showReachWarning() {
  ComposeSettings settings;
  const std::optional<std::int64_t> size =
      vendil::toWholeNumber(populationSizeField->GetValue().utf8_string().c_str());
  // Text that is not a positive whole number counts as 0. Larger sizes are capped before the cast:
  // 4294967297 becomes 4294967295, where the cast alone would give 1.
  settings.populationSize =
      size && *size > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(*size, UINT32_MAX)) : 0;
  settings.generator = chosenGenerator();
  const bool beyond = beyondGeneratorReach(settings);
  // Most keystrokes leave the verdict unchanged; returning here spares the window a new layout
  // each time.
  if (beyond == reachWarning->IsShown()) {
    return;
  }
  reachWarning->Show(beyond);
  // A folded pane would hide the warning, so it is opened. It stays open when the warning goes
  // away.
  if (beyond && choicesPane->IsCollapsed()) {
    choicesPane->Expand();
  }
  // Showing or hiding the text changes the space the pane needs.
  fitChoices();
}

// Grows the window until the choices fit, without taking back size the user has given it: a client
// area of 900 by 200 with a need of 850 by 350 becomes 900 by 350. The last Layout spreads the
// controls over the new size.
void MainWindow::fitChoices() {
  wxWindow* panel = choicesPane->GetParent();
  panel->Layout();
  const wxSize needed = panel->GetSizer()->GetMinSize();
  const wxSize client = GetClientSize();
  SetClientSize(std::max(client.GetWidth(), needed.GetWidth()),
                std::max(client.GetHeight(), needed.GetHeight()));
  panel->Layout();
}

Generator MainWindow::chosenGenerator() const {
  // Any selection other than index 1, including none, means the simple generator.
  return generatorField->GetSelection() == 1 ? Generator::wide : Generator::simple;
}

// A refused field gives a message in the status bar and one line on standard error.
std::optional<ComposeSettings> MainWindow::readSettings() {
  ComposeSettings settings;
  const SettingsTexts texts{populationSizeField->GetValue().utf8_string(),
                            generationsField->GetValue().utf8_string(),
                            mutationField->GetValue().utf8_string()};
  // The qualified name calls the free function, which this member hides. It receives the typed
  // texts and the settings to fill, and returns a refusal if there is one.
  if (const std::optional<SettingsRefusal> refusal = tavrel::readSettings(texts, settings)) {
    refuse(*refusal);
    return std::nullopt;
  }
  // The seed is read after the other fields have passed, so one attempt reports one problem.
  const std::optional<std::int32_t> chosenSeed = readSeed();
  if (!chosenSeed) {
    return std::nullopt;
  }
  settings.seed = *chosenSeed;
  settings.generator = chosenGenerator();
  // The indices are valid because buildChoices fills the lists from these same arrays and selects
  // an entry; without a selection the index would be -1.
  settings.style = melodyStyles[styleField->GetSelection()];
  settings.key = Key{tonicField->GetSelection(), modes[modeField->GetSelection()]};
  settings.rhythm = rhythmField->GetValue();
  settings.trace = &std::cout;
  return settings;
}

void MainWindow::refuse(SettingsRefusal refusal) {
  const char* message = messageFor(refusal);
  showMessage(*this, message);
  std::cerr << message << " (upisano: " << fieldOf(refusal).GetValue().utf8_string() << ")" << std::endl;
}

// An empty field (or 0) draws a fresh seed, installed as a typed one would be.
std::optional<std::int32_t> MainWindow::readSeed() {
  const std::string text = seedField->GetValue().utf8_string();
  // A field holding just spaces or tabs counts as empty.
  if (text.find_first_not_of(" \t") == std::string::npos) {
    return freshSeed();
  }
  const std::optional<std::int64_t> value = vendil::toWholeNumber(text.c_str());
  // The number is read with 64 bits, so 2147483648 is recognised as too large and refused instead
  // of wrapping to a negative seed.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) {
    const char* message = "Sjeme mora biti cijeli broj od -2147483648 do 2147483647.";
    showMessage(*this, message);
    std::cerr << message << " (upisano: " << text << ")" << std::endl;
    return std::nullopt;
  }
  return *value != 0 ? static_cast<std::int32_t>(*value) : freshSeed();
}

const wxTextCtrl& MainWindow::fieldOf(SettingsRefusal refusal) const {
  // Both mutation refusals leave the switch and share the final return, which also gives the
  // function a result for a value outside the enumeration.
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
  // The controls have different types, so the list names their common base class. A new setting
  // field belongs here too, or it could be changed while a run works.
  for (wxWindow* field : std::initializer_list<wxWindow*>{
           populationSizeField, generationsField, mutationField, seedField, tempoField, instrumentField,
           generatorField, styleField, tonicField, modeField, rhythmField}) {
    field->Enable(!underWay);
  }
  programMenu->Enable(runButtonId, !underWay);
  programMenu->Enable(continueId, !underWay);
  runButton->Enable(!underWay);
  stopButton->Enable(underWay);
  stopItem->Enable(underWay);
}

void MainWindow::showProgress(const std::vector<FitnessPoint>& points, const Melody& best) {
  // The points are appended to those already received, so they have to arrive in generation order
  // for the plot. At least one is required, because the last is read below.
  history.insert(history.end(), points.begin(), points.end());
  if (plot != nullptr) {
    plot->Refresh();
  }
  const FitnessPoint& last = points.back();
  // Limited to the requested count so that the gauge cannot pass its end, and held in 64 bits for
  // the multiplication. Generation 50 of 200 fills a quarter of the gauge; the test for 0 avoids a
  // division by zero.
  const std::uint64_t done = std::min<std::uint64_t>(last.generation, runGenerations);
  progressGauge->SetValue(runGenerations == 0 ? gaugeRange
                                              : static_cast<int>(done * gaugeRange / runGenerations));
  showMessage(*this, wxString::Format(wxString::FromUTF8("Generacija %u / %u \u00b7 najbolji fitness %d"),
                                      last.generation, runGenerations, static_cast<int>(last.best)));
  SetStatusText(wxString::Format("Najbolji fitness: %d", static_cast<int>(best.fitness)), fitnessStatusField);
  // The key comes from the settings of the running job, since the melody itself brings just notes
  // and lengths.
  drawingArea->setNotes(best.notes, runSettings.key, best.lengths);
  drawingArea->Refresh(false);
}

void MainWindow::runFinished(const std::optional<Melody>& best, bool stopped) {
  // The fields are released before anything else, so that each way out of this method leaves the
  // window ready for the next run.
  showRunning(false);
  if (!stopped) {
    // Set and repainted here as well: a quick run may end before the gauge has drawn its last step.
    progressGauge->SetValue(gaugeRange);
    progressGauge->Refresh();
  }
  // A run stopped before it had a best melody adds no entry. In the other cases showMelody
  // decides, and the message about a stopped run follows it.
  if (stopped && !best) {
    showMessage(*this, "Evolucija je zaustavljena; prethodna melodija je zadrzana.");
    return;
  }
  showMelody(best);
  if (stopped) {
    showMessage(*this, "Evolucija je zaustavljena; prikazana je najbolja melodija do tada.");
  }
}

void MainWindow::showMelody(const std::optional<Melody>& best) {
  if (!best) {
    showMessage(*this, "Evolucija nije dala najbolju melodiju.");
    return;
  }
  // The entry keeps the settings the run was started with, but without the pointer to standard
  // output that readSettings put in. Tempo and instrument are taken from their fields, which were
  // disabled during the run.
  ComposeSettings run = runSettings;
  run.trace = nullptr;
  melodies.add({Score{best->notes, run, tempoField->GetValue(), instrumentField->GetValue(), best->lengths},
                best->fitness, ""});
  showEntry();
}

}  // namespace tavrel

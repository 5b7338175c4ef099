#pragma once
// The one window of the desktop program: three run settings, the run and stop buttons, the run's
// progress and the staff. The run works on a thread of its own, so the window stays alive.
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "gui/DrawingArea.h"
#include "gui/MelodyHistory.h"
#include "gui/MelodyMenu.h"
#include "gui/RunController.h"
#include "melody/Composer.h"
#include "melody/SettingsCheck.h"
#include "melody/export/Score.h"

namespace tavrel {

// The identifier of the run button "Pokreni".
constexpr int runButtonId = 1;
// The identifier of the stop button and menu item "Zaustavi".
constexpr int stopId = 2;
// The identifiers of the "Prikaz" menu's items: the plot window and saving the plot.
constexpr int showPlotId = 3;
constexpr int savePlotId = 4;
// "Nastavi od ove melodije": a run whose initial population holds the melody shown.
constexpr int continueId = 5;
// The identifiers of the "Povijest" menu's items.
constexpr int historyBackId = 40;
constexpr int historyForwardId = 41;
constexpr int historyListId = 42;
constexpr int historySaveId = 43;
constexpr int historyOpenId = 44;
// The gauge's full range: the share of the run's generations done, in thousandths.
constexpr int gaugeRange = 1000;

class MainWindow : public wxFrame {
 public:
  explicit MainWindow(const wxString& title);

  // Fills the three settings fields, in the order they are shown.
  void presetFields(const wxString& populationSize, const wxString& generations,
                    const wxString& mutationProbability);
  DrawingArea& staff() { return *drawingArea; }
  MelodyMenu& melodyMenu() { return *melodyItems; }

  // The run the command starts on the worker thread: the shared melody run, unless a test puts
  // another in its place.
  void useComposeFunction(RunController::ComposeFunction run) { runs.useComposeFunction(std::move(run)); }
  // Whether a run is under way (its result not yet shown).
  bool running() const { return runs.running(); }
  // The best and mean fitness of each generation of the last run, so far.
  const std::vector<FitnessPoint>& fitnessHistory() const { return history; }
  // The window that plots them, made when it is first asked for after being closed.
  wxFrame& plotWindow();
  // Every melody composed or edited in this window; the current one is shown.
  const MelodyHistory& melodyHistory() const { return melodies; }
  // The window that lists them, made when it is first asked for after being closed.
  wxFrame& historyWindow();
  // Asks where to save or what to open the history as: a file dialog unless a test puts another in
  // its place. Empty when the user cancels.
  using FileChooser = std::function<std::string(bool saving)>;
  void useHistoryFileChooser(FileChooser chooser) { chooseHistoryFile = std::move(chooser); }

 private:
  void buildMenu();
  wxSizer* buildSettings(wxWindow* panel);
  wxWindow* buildChoices(wxWindow* panel);
  void buildStaff(wxWindow* panel);
  void layOut(wxWindow* panel, wxSizer* settings, wxWindow* choices);
  void fitWholeStaff(wxWindow* panel);
  void onExitCommand(wxCommandEvent& event);
  void onRunCommand(wxCommandEvent& event);
  void onContinueCommand(wxCommandEvent& event);
  void startRun(std::vector<std::int8_t> startMelody);
  void onHistoryCommand(wxCommandEvent& event);
  void saveHistory();
  void openHistory();
  // Shows the current history entry: its melody, fitness and seed, and its place in the list.
  void showEntry();
  void noteEdited(std::size_t position, std::int8_t from, std::int8_t to);
  void onStopCommand(wxCommandEvent& event);
  void onShowPlotCommand(wxCommandEvent& event);
  void onSavePlotCommand(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  // Space plays and stops the melody (outside the text fields), Escape stops it.
  void onCharHook(wxKeyEvent& event);
  void onSoundChosen(wxCommandEvent& event);
  // Shows or hides the warning that the population is beyond the chosen generator's reach.
  void showReachWarning();
  // Grows the window to show every control when the choices are unfolded.
  void fitChoices();
  std::optional<ComposeSettings> readSettings();
  void refuse(SettingsRefusal refusal);
  std::optional<std::int32_t> readSeed();
  const wxTextCtrl& fieldOf(SettingsRefusal refusal) const;
  void showRunning(bool underWay);
  void showProgress(const std::vector<FitnessPoint>& points, const Melody& best);
  Generator chosenGenerator() const;
  void runFinished(const std::optional<Melody>& best, bool stopped);
  void showMelody(const std::optional<Melody>& best);

  wxMenuBar* menuBar = nullptr;
  wxMenu* programMenu = nullptr;
  wxMenuItem* stopItem = nullptr;
  wxMenuItem* exitItem = nullptr;
  wxMenu* viewMenu = nullptr;
  wxTextCtrl* populationSizeField = nullptr;
  wxTextCtrl* generationsField = nullptr;
  wxTextCtrl* mutationField = nullptr;
  wxTextCtrl* seedField = nullptr;
  wxSpinCtrl* tempoField = nullptr;
  wxSpinCtrl* instrumentField = nullptr;
  wxChoice* generatorField = nullptr;
  wxChoice* styleField = nullptr;
  wxChoice* tonicField = nullptr;
  wxChoice* modeField = nullptr;
  wxCheckBox* rhythmField = nullptr;
  wxStaticText* reachWarning = nullptr;
  wxCollapsiblePane* choicesPane = nullptr;
  wxButton* runButton = nullptr;
  wxButton* stopButton = nullptr;
  wxGauge* progressGauge = nullptr;
  DrawingArea* drawingArea = nullptr;
  wxFrame* plotFrame = nullptr;
  wxWindow* plot = nullptr;
  std::vector<FitnessPoint> history;
  ComposeSettings runSettings;  // of the run under way or last finished
  std::unique_ptr<MelodyMenu> melodyItems;
  MelodyHistory melodies;
  wxFrame* historyFrame = nullptr;
  wxListBox* historyList = nullptr;
  FileChooser chooseHistoryFile;
  std::uint32_t runGenerations = 0;
  // Its destructor stops and waits for a run under way while the window can still take its calls.
  RunController runs;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tavrel

// The "Melodija" menu under a real toolkit: its items wait for a melody, each "Spremi" item writes
// the same file as the composer program does for the same seed and settings, a failed save is told
// and keeps the file that was there, and the note names reach the clipboard.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "gui/EventLoop.h"
#include "gui/MainWindow.h"
#include "gui/Tavrel.h"
#include "melody/Key.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "support/Capture.h"
#include "support/ProgramRun.h"

namespace tavrel {
namespace {

// Answers every modal dialog at once, as the user pressing OK would, and keeps the message boxes'
// texts.
class AnsweredDialogs : public wxModalDialogHook {
 public:
  AnsweredDialogs() { Register(); }
  ~AnsweredDialogs() override { Unregister(); }
  AnsweredDialogs(const AnsweredDialogs&) = delete;
  AnsweredDialogs& operator=(const AnsweredDialogs&) = delete;

  std::vector<std::string> messages;

 protected:
  int Enter(wxDialog* dialog) override {
    if (const auto* box = wxDynamicCast(dialog, wxMessageDialog))
      messages.push_back(box->GetMessage().utf8_string());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

class MelodyMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    window = Tavrel::openMainWindow();
    folder = testing::TempDir() + "melody-menu-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder + "/window");
    std::filesystem::create_directories(folder + "/compose");
  }
  void TearDown() override {
    window->Destroy();
    wxTheApp->ProcessIdle();
    std::filesystem::remove_all(folder);
  }

  wxMenu& melodyMenu() const {
    wxMenuBar* menus = window->GetMenuBar();
    return *menus->GetMenu(menus->FindMenu("Melodija"));
  }
  void field(const char* name, const char* text) const {
    wxStaticCast(wxWindow::FindWindowByName(name, window), wxTextCtrl)->SetValue(text);
  }
  void choose(int id) const {
    wxCommandEvent event(wxEVT_MENU, id);
    window->ProcessWindowEvent(event);
  }
  // Every dialog that asks where to save is answered with this name in the window's folder.
  void answerWith(const std::string& name) {
    window->melodyMenu().useFileChooser([this, name](const wxString&, const wxString&, const wxString&) {
      return folder + "/window/" + name;
    });
  }
  // The message field; field 0 keeps the fitness.
  std::string status() const { return window->GetStatusBar()->GetStatusText(2).utf8_string(); }

  MainWindow* window = nullptr;
  std::string folder;
};

TEST_F(MelodyMenuTest, ItemsWaitForAMelodyThenEachSaveWritesTheComposersFile) {
  const std::map<int, std::string> labels = {{playId, "S&viraj"},
                                             {stopPlayingId, "&Zaustavi sviranje"},
                                             {saveMidiId, "Spremi &MIDI..."},
                                             {saveMusicXmlId, "Spremi Music&XML..."},
                                             {saveWavId, "Spremi &WAV..."},
                                             {savePictureId, "Spremi &sliku..."},
                                             {copyNotesId, "&Kopiraj note"}};
  for (const auto& [id, label] : labels) {
    const wxMenuItem* item = melodyMenu().FindItem(id);
    ASSERT_NE(item, nullptr) << label;
    EXPECT_EQ(item->GetItemLabel(), label);
    EXPECT_FALSE(item->IsEnabled()) << label << " before the first run";
  }

  field("populationSizeField", "12");
  field("generationsField", "4");
  field("mutationField", "0.3");
  field("seedField", "9");
  {
    const testsupport::Capture trace(std::cout);
    wxCommandEvent run(wxEVT_BUTTON, runButtonId);
    window->ProcessWindowEvent(run);
    ASSERT_TRUE(testsupport::loopUntil([this] { return !window->running(); }, std::chrono::seconds(60)));
  }
  EXPECT_EQ(window->GetStatusBar()->GetStatusText(1), "Sjeme: 9");
  // All but "Zaustavi sviranje", while nothing plays.
  for (const auto& [id, label] : labels) {
    EXPECT_EQ(melodyMenu().FindItem(id)->IsEnabled(), id != stopPlayingId) << label;
  }

  // Each dialog is answered with the default name, in the window's folder; the picture twice.
  std::vector<std::string> defaults;
  std::string pictureName;
  window->melodyMenu().useFileChooser([&](const wxString&, const wxString& name, const wxString&) {
    defaults.push_back(name.utf8_string());
    return folder + "/window/" + (pictureName.empty() ? name.utf8_string() : pictureName);
  });
  for (int id : {saveMidiId, saveMusicXmlId, saveWavId, savePictureId}) choose(id);
  pictureName = "melodija-9.svg";
  choose(savePictureId);
  EXPECT_EQ(defaults, (std::vector<std::string>{"melodija-9.mid", "melodija-9.musicxml", "melodija-9.wav",
                                                "melodija-9.png", "melodija-9.png"}));
  EXPECT_EQ(status(), "Spremljeno: " + folder + "/window/melodija-9.svg");
  EXPECT_TRUE(window->GetStatusBar()->GetStatusText(0).StartsWith("Najbolji fitness: "));

  const std::string composed = folder + "/compose/melodija-9";
  const testsupport::ProgramOutcome outcome = testsupport::runProgram(
      TAVREL_COMPOSE, {"--population", "12", "--generations", "4", "--mutation", "0.3", "--seed", "9",
                       "--quiet", "--midi", composed + ".mid", "--musicxml", composed + ".musicxml", "--wav",
                       composed + ".wav", "--png", composed + ".png", "--svg", composed + ".svg"});
  ASSERT_EQ(outcome.code, 0) << outcome.errors;
  for (const char* extension : {".mid", ".musicxml", ".wav", ".png", ".svg"}) {
    const std::string saved = testsupport::fileContents(folder + "/window/melodija-9" + extension);
    EXPECT_FALSE(saved.empty()) << extension;
    EXPECT_TRUE(saved == testsupport::fileContents(composed + extension)) << extension << " differs";
  }
}

// With every new choice set (tempo, instrument, the 64-bit generator, the melodic style, a key and
// mode, note lengths, a decimal comma), the window's
// melody and files are the composer's with the same options; a later change of the sound reaches
// the files of the melody already shown.
TEST_F(MelodyMenuTest, EveryChoiceGivesTheComposersMelodyAndFiles) {
  field("populationSizeField", "40");
  field("generationsField", "6");
  field("mutationField", "0,25");
  field("seedField", "21");
  wxStaticCast(wxWindow::FindWindowByName("generatorField", window), wxChoice)->SetSelection(1);
  wxStaticCast(wxWindow::FindWindowByName("styleField", window), wxChoice)->SetStringSelection("melodic");
  wxStaticCast(wxWindow::FindWindowByName("tonicField", window), wxChoice)->SetStringSelection("d");
  wxStaticCast(wxWindow::FindWindowByName("modeField", window), wxChoice)->SetStringSelection("harmonic");
  wxStaticCast(wxWindow::FindWindowByName("rhythmField", window), wxCheckBox)->SetValue(true);
  wxStaticCast(wxWindow::FindWindowByName("tempoField", window), wxSpinCtrl)->SetValue(90);
  auto& instrument = *wxStaticCast(wxWindow::FindWindowByName("instrumentField", window), wxSpinCtrl);
  instrument.SetValue(19);
  {
    const testsupport::Capture trace(std::cout);
    wxCommandEvent run(wxEVT_BUTTON, runButtonId);
    window->ProcessWindowEvent(run);
    ASSERT_TRUE(testsupport::loopUntil([this] { return !window->running(); }, std::chrono::seconds(60)));
  }
  // Chosen after the run, as a person tries another sound for the melody.
  instrument.SetValue(40);
  wxCommandEvent changed(wxEVT_SPINCTRL, instrument.GetId());
  changed.SetEventObject(&instrument);
  instrument.ProcessWindowEvent(changed);
  answerWith("m.mid");
  choose(saveMidiId);
  answerWith("m.wav");
  choose(saveWavId);

  const std::string composed = folder + "/compose/m";
  const testsupport::ProgramOutcome outcome = testsupport::runProgram(
      TAVREL_COMPOSE, {"--population", "40", "--generations", "6", "--mutation", "0.25", "--seed", "21",
                       "--generator", "mt64", "--style", "melodic", "--key", "d", "--mode", "harmonic", "--rhythm",
                       "--tempo", "90", "--instrument", "40", "--quiet", "--midi",
                       composed + ".mid", "--wav", composed + ".wav"});
  ASSERT_EQ(outcome.code, 0) << outcome.errors;
  EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')),
            tavrel::melodyText(window->staff().shownNotes(), window->staff().shownLengths(),
                               tavrel::Key{2, tavrel::Mode::harmonicMinor}));
  for (const char* extension : {".mid", ".wav"}) {
    const std::string saved = testsupport::fileContents(folder + "/window/m" + extension);
    EXPECT_FALSE(saved.empty()) << extension;
    EXPECT_TRUE(saved == testsupport::fileContents(composed + extension)) << extension << " differs";
  }
}

// A file the process may not make that large stands for a full disk: the save fails after part of
// the file is written, which is where a half-written file would be left behind. A picture whose
// name has neither extension is refused before anything is written.
TEST_F(MelodyMenuTest, AFailedSaveIsToldAndKeepsTheFileThatWasThere) {
  window->melodyMenu().setMelody(
      Score{{0, 4, 9, 13, 2, 5, 7, 11, 0, 4, 9, 13, 2, 5, 7, 11}, ComposeSettings{}});
  // The limit also reaches the file in memory that the SVG is drawn into.
  const struct {
    int id;
    std::string name;
    std::string reason;
  } saves[] = {{saveMidiId, "m.mid", "File too large"},
               {saveMusicXmlId, "m.musicxml", "File too large"},
               {saveWavId, "m.wav", "File too large"},
               {savePictureId, "m.png", "File too large"},
               {savePictureId, "m.svg", "the toolkit could not draw the SVG picture"},
               {savePictureId, "m.jpg", "ime slike mora zavrsavati s .png ili .svg"}};
  for (const auto& save : saves) std::ofstream(folder + "/window/" + save.name) << "kept";
  AnsweredDialogs dialogs;
  std::vector<std::string> statuses;
  rlimit original;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
  const rlimit small = {100, original.rlim_max};
  const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  for (const auto& save : saves) {
    answerWith(save.name);
    choose(save.id);
    statuses.push_back(status());
  }
  ::setrlimit(RLIMIT_FSIZE, &original);
  ::signal(SIGXFSZ, oldHandler);

  // Each says which file and why (the MIDI library puts words of its own before the system's).
  EXPECT_EQ(dialogs.messages, statuses);
  ASSERT_EQ(statuses.size(), std::size(saves));
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const std::string& message = statuses[i];
    const std::string& reason = saves[i].reason;
    EXPECT_EQ(message.rfind("Nije spremljeno: " + folder + "/window/" + saves[i].name + ": ", 0), 0u)
        << message;
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), reason.size())), reason) << message;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/window")) {
    EXPECT_EQ(testsupport::fileContents(entry.path().string()), "kept") << entry.path();
    ++files;
  }
  EXPECT_EQ(files, std::size(saves)) << "nothing is left beside the files";
}

TEST_F(MelodyMenuTest, CopiedNotesAreTheNamesTheComposerPrints) {
  const std::vector<std::int8_t> notes = {0, 4, 9, 13, 2, 5, 7, 11, 0, 4, 9, 13, 2, 5, 7, 11};
  window->melodyMenu().setMelody(Score{notes, ComposeSettings{}});
  choose(copyNotesId);
  EXPECT_EQ(status(), "Note su kopirane.");
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject copied;
  EXPECT_TRUE(wxTheClipboard->GetData(copied));
  wxTheClipboard->Close();
  EXPECT_EQ(copied.GetText().utf8_string(), noteNamesText(notes));
}

}  // namespace
}  // namespace tavrel

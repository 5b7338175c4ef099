// The main window as a person sees it: its texts, its layout, what a press of "Pokreni" does, and
// how it stays alive while a run works on its own thread.
#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "gui/EventLoop.h"
#include "gui/MainWindow.h"
#include "gui/Tavrel.h"
#include "melody/Composer.h"

#include "support/Capture.h"

namespace tavrel {
namespace {

static_assert(wxID_EXIT == 5006, "the exit item's identifier is the toolkit's standard one");

using testsupport::Capture;

using testsupport::loopUntil;

// Standard output dropped for the life of the object: a long run's trace is of no interest.
class DroppedOutput {
 public:
  DroppedOutput() : saved(std::cout.rdbuf(nullptr)) {}
  ~DroppedOutput() { std::cout.rdbuf(saved); }
  DroppedOutput(const DroppedOutput&) = delete;
  DroppedOutput& operator=(const DroppedOutput&) = delete;

 private:
  std::streambuf* saved;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { window = Tavrel::openMainWindow(); }
  void TearDown() override {
    if (!wxTheApp->IsScheduledForDestruction(window)) window->Destroy();
    wxTheApp->ProcessIdle();
  }

  wxTextCtrl& field(const char* name) const {
    return *wxStaticCast(wxWindow::FindWindowByName(name, window), wxTextCtrl);
  }
  // The labels on the panel, in the order they were created.
  std::vector<wxStaticText*> labels() const {
    std::vector<wxStaticText*> found;
    for (wxWindow* child : field("populationSizeField").GetParent()->GetChildren()) {
      if (auto* label = wxDynamicCast(child, wxStaticText)) found.push_back(label);
    }
    return found;
  }
  wxButton& button(int id = runButtonId) const { return *wxStaticCast(window->FindWindow(id), wxButton); }
  wxGauge& gauge() const {
    return *wxStaticCast(wxWindow::FindWindowByName("progressGauge", window), wxGauge);
  }
  wxString status() const { return window->GetStatusBar()->GetStatusText(0); }
  wxString message() const { return window->GetStatusBar()->GetStatusText(2); }

  void fill(const char* populationSize, const char* generations, const char* mutation) const {
    field("populationSizeField").SetValue(populationSize);
    field("generationsField").SetValue(generations);
    field("mutationField").SetValue(mutation);
  }

  // As a click on a button does: the button's event, passed up to the window.
  void press(int id = runButtonId) const {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&button(id));
    button(id).ProcessWindowEvent(click);
  }
  void pressRun() const { press(runButtonId); }
  void chooseMenuItem(int id) const {
    wxCommandEvent choose(wxEVT_MENU, id);
    window->ProcessWindowEvent(choose);
  }
  // Presses "Pokreni" and lets the event loop run until the run's result is shown.
  void runToTheEnd() const {
    pressRun();
    ASSERT_TRUE(window->running());
    ASSERT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(60)));
  }

  MainWindow* window = nullptr;
};

TEST_F(MainWindowTest, StartsWithTitleTextsPresetsAndEmptyStaffAndStatus) {
  EXPECT_EQ(window->GetTitle(), "Tavrel");
  EXPECT_TRUE(window->IsShown());
  // At least as large as it always was, and wide enough for the whole staff at full size.
  const wxSize size = window->GetSize();
  EXPECT_GE(size.GetWidth(), 650);
  EXPECT_GE(size.GetHeight(), 250);
  EXPECT_GE(window->staff().GetSize().GetWidth(), staffSurfaceWidth);
  EXPECT_EQ(window->staff().scale(), 1.0);
  const wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(window->GetPosition(),
            wxPoint((screen.x - size.GetWidth()) / 2, (screen.y - size.GetHeight()) / 2));

  std::vector<wxString> texts;
  for (const wxStaticText* label : labels()) texts.push_back(label->GetLabel());
  EXPECT_EQ(texts, (std::vector<wxString>{
                       "Velicina populacije:", "Broj generacija:", "Vjerojatnost mutacije:", "Sjeme:"}));
  EXPECT_EQ(field("seedField").GetValue(), "");
  EXPECT_EQ(field("populationSizeField").GetValue(), "30");
  EXPECT_EQ(field("generationsField").GetValue(), "30");
  EXPECT_EQ(field("mutationField").GetValue(), "0.3");
  EXPECT_EQ(button().GetLabel(), "Pokreni");
  EXPECT_EQ(button().GetId(), 1);

  EXPECT_EQ(button(stopId).GetLabel(), "Zaustavi");
  EXPECT_FALSE(button(stopId).IsEnabled()) << "nothing to stop before a run";
  EXPECT_TRUE(button().IsEnabled());
  EXPECT_EQ(gauge().GetValue(), 0);
  EXPECT_EQ(gauge().GetRange(), gaugeRange);

  const wxMenuBar* menus = window->GetMenuBar();
  ASSERT_EQ(menus->GetMenuCount(), 4u);
  EXPECT_EQ(menus->GetMenuLabel(2), "&Melodija");
  EXPECT_EQ(menus->GetMenuLabel(3), "Po&vijest");
  EXPECT_EQ(menus->GetMenuLabel(0), "&Program");
  ASSERT_EQ(menus->GetMenu(0)->GetMenuItemCount(), 4u);
  const wxMenuItem* run = menus->GetMenu(0)->FindItemByPosition(0);
  EXPECT_EQ(run->GetId(), runButtonId);
  EXPECT_EQ(run->GetItemLabel(), "&Pokreni\tCtrl+R");
  EXPECT_EQ(menus->GetMenu(0)->FindItemByPosition(1)->GetItemLabel(),
            "&Nastavi od ove melodije\tCtrl+Shift+R");
  const wxMenuItem* stop = menus->GetMenu(0)->FindItemByPosition(2);
  EXPECT_EQ(stop->GetId(), stopId);
  EXPECT_EQ(stop->GetItemLabel(), "&Zaustavi");
  EXPECT_FALSE(stop->IsEnabled());
  const wxMenuItem* exit = menus->GetMenu(0)->FindItemByPosition(3);
  EXPECT_EQ(exit->GetId(), wxID_EXIT);
  EXPECT_EQ(exit->GetItemLabel(), "&Izlaz");
  EXPECT_EQ(exit->GetHelp(), "");
  EXPECT_EQ(menus->GetMenuLabel(1), "P&rikaz");
  ASSERT_EQ(menus->GetMenu(1)->GetMenuItemCount(), 2u);
  EXPECT_EQ(menus->GetMenu(1)->FindItemByPosition(0)->GetItemLabel(), "&Graf fitnessa\tCtrl+G");
  EXPECT_EQ(menus->GetMenu(1)->FindItemByPosition(1)->GetItemLabel(), "&Spremi graf kao PNG...");

  EXPECT_EQ(window->GetStatusBar()->GetFieldsCount(), 3);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(message(), "");
  EXPECT_TRUE(window->staff().shownNotes().empty());
}

TEST_F(MainWindowTest, StaffIsAWhiteScrolledSurfaceLeftOfTheSettings) {
  DrawingArea& staff = window->staff();
  EXPECT_EQ(staff.GetName(), "panel");
  EXPECT_EQ(staff.GetBackgroundColour(), wxColour(255, 255, 255));
  int stepX = 0;
  int stepY = 0;
  staff.GetScrollPixelsPerUnit(&stepX, &stepY);
  EXPECT_EQ(wxSize(stepX, stepY), wxSize(10, 10));
  EXPECT_EQ(staff.GetViewStart(), wxPoint(0, 0));

  // Borders: 2 round the staff's column and 10 round the staff; 10 at the top and right of the
  // settings column and 10 more right of the button.
  const wxSize panel = staff.GetParent()->GetClientSize();
  EXPECT_EQ(staff.GetPosition(), wxPoint(12, 12));
  const wxRect fieldRect = field("populationSizeField").GetRect();
  EXPECT_EQ(fieldRect.GetTop(), 10);
  EXPECT_EQ(fieldRect.GetRight(), panel.GetWidth() - 11);
  EXPECT_EQ(labels().front()->GetPosition().x, staff.GetRect().GetRight() + 1 + 12);
  const wxRect buttonRect = button().GetRect();
  EXPECT_EQ(buttonRect.GetRight(), panel.GetWidth() - 21);
  EXPECT_EQ(buttonRect.GetTop(), field("seedField").GetRect().GetBottom() + 1 + 10);

  // A staff narrower than the 850 by 100 surface shows the whole drawing smaller, on a surface as
  // much smaller; a staff as wide or wider draws at full size (and a lower one scrolls).
  const std::pair<wxSize, double> cases[] = {
      {{425, 40}, 0.5}, {{170, 10}, 0.2}, {{850, 40}, 1.0}, {{900, 60}, 1.0}};
  for (const auto& [size, scale] : cases) {
    staff.SetSize(size);
    EXPECT_EQ(staff.scale(), scale) << size.x;
    EXPECT_EQ(staff.GetVirtualSize().GetHeight(), static_cast<int>(100 * scale)) << size.x;
    EXPECT_EQ(staff.GetVirtualSize().GetWidth(),
              std::max(static_cast<int>(850 * scale), staff.GetClientSize().x))
        << size.x;
  }
}

TEST_F(MainWindowTest, ExitItemClosesTheWindowWithoutAChanceToVeto) {
  bool vetoable = true;
  window->Bind(wxEVT_CLOSE_WINDOW, [&vetoable](wxCloseEvent& close) {
    vetoable = close.CanVeto();
    close.Skip();
  });
  wxCommandEvent choose(wxEVT_MENU, wxID_EXIT);
  window->ProcessWindowEvent(choose);
  EXPECT_FALSE(vetoable);
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(window));
}

struct Fields {
  const char* populationSize;
  const char* generations;
  const char* mutation;
};

// Every refused text is answered in the status bar and on standard error, naming what was typed;
// nothing runs and the staff keeps its melody. The fields are checked in the order they are shown.
TEST_F(MainWindowTest, RefusedTextsAreAnsweredWithAMessage) {
  ASSERT_FALSE(populationFitsInMemory(2147483647));
  struct Case {
    Fields fields;
    const char* message;
    const char* typed;
  };
  const Case cases[] = {
      {{"", "30", "0.3"}, "Velicina populacije mora biti cijeli broj.", ""},
      {{"abc", "30", "0.3"}, "Velicina populacije mora biti cijeli broj.", "abc"},
      {{"30x", "-1", "0.3"}, "Velicina populacije mora biti cijeli broj.", "30x"},
      {{"0", "abc", "0.3"}, "Velicina populacije mora biti barem 1.", "0"},
      {{"-5", "30", "0.3"}, "Velicina populacije mora biti barem 1.", "-5"},
      {{"2147483647", "30", "0.3"}, "Populacija je prevelika za raspolozivu memoriju.", "2147483647"},
      {{"30", "", "0.3"}, "Broj generacija mora biti cijeli broj.", ""},
      {{"30", "3 0", "0.3"}, "Broj generacija mora biti cijeli broj.", "3 0"},
      {{"30", "-1", "x"}, "Broj generacija mora biti barem 1.", "-1"},
      {{"30", "0", "x"}, "Broj generacija mora biti barem 1.", "0"},
      {{"30", "4294967296", "0.3"}, "Broj generacija smije biti najvise 4294967295.", "4294967296"},
      {{"30", "30", ""}, "Vjerojatnost mutacije mora biti broj.", ""},
      {{"30", "30", "pola"}, "Vjerojatnost mutacije mora biti broj.", "pola"},
      {{"30", "30", "0,3,1"}, "Vjerojatnost mutacije mora biti broj.", "0,3,1"},
      {{"30", "30", "nan"}, "Vjerojatnost mutacije mora biti izmedu 0 i 1.", "nan"},
      {{"30", "30", "inf"}, "Vjerojatnost mutacije mora biti izmedu 0 i 1.", "inf"},
      {{"30", "30", "5"}, "Vjerojatnost mutacije mora biti izmedu 0 i 1.", "5"},
      {{"30", "30", "-0.1"}, "Vjerojatnost mutacije mora biti izmedu 0 i 1.", "-0.1"},
  };
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields.populationSize) + " | " + c.fields.generations + " | " +
                 c.fields.mutation);
    fill(c.fields.populationSize, c.fields.generations, c.fields.mutation);
    Capture errors(std::cerr);
    pressRun();
    EXPECT_FALSE(window->running());
    EXPECT_EQ(errors.text(), std::string(c.message) + " (upisano: " + c.typed + ")\n");
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(window->staff().shownNotes(), before);
  }
}

// A seeded run shows the same melody and fitness as the shared run with the same settings, and
// writes the same trace on standard output.
TEST_F(MainWindowTest, RunShowsTheBestMelodyAndItsTruncatedFitnessAndWritesTheTrace) {
  struct Case {
    Fields fields;
    std::uint32_t populationSize;
    std::uint32_t generations;
    double mutation;
    std::int32_t seed;
  };
  const Case cases[] = {
      {{"10", "3", "0.3"}, 10, 3, 0.3, 7},
      {{" 40", "+2", " 1e-1"}, 40, 2, 0.1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.populationSize);
    std::ostringstream expectedTrace;
    ComposeSettings settings;
    settings.populationSize = c.populationSize;
    settings.generations = c.generations;
    settings.mutationProbability = c.mutation;
    settings.seed = c.seed;
    settings.trace = &expectedTrace;
    const std::optional<Melody> expected = compose(settings);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->notes.size(), 16u);
    fill(c.fields.populationSize, c.fields.generations, c.fields.mutation);
    field("seedField").SetValue(std::to_string(c.seed));
    Capture trace(std::cout);
    runToTheEnd();
    EXPECT_EQ(trace.text(), expectedTrace.str());
    EXPECT_EQ(status(), wxString::Format("Najbolji fitness: %d", static_cast<int>(expected->fitness)));
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(1), wxString::Format("Sjeme: %d", c.seed));
    EXPECT_EQ(window->staff().shownNotes(), expected->notes);
    EXPECT_EQ(gauge().GetValue(), gaugeRange);
    ASSERT_EQ(window->fitnessHistory().size(), c.generations + 1);
    EXPECT_EQ(window->fitnessHistory().back().generation, c.generations);
    EXPECT_EQ(window->fitnessHistory().back().best, expected->fitness);
  }
}

// The command hands the converted fields and the seed to the run on a thread of its own, with the
// trace on standard output. An empty "Sjeme" field draws a fresh seed, shown beside the fitness.
TEST_F(MainWindowTest, RunReceivesTheFieldsOnAWorkerThread) {
  ComposeSettings received;
  std::thread::id runThread;
  window->useComposeFunction([&](const ComposeSettings& settings) {
    received = settings;
    runThread = std::this_thread::get_id();
    return std::optional<Melody>(Melody{std::vector<std::int8_t>(16, 5), 1.0});
  });
  fill(" 40", "+2", "0.25");
  field("seedField").SetValue("9");
  runToTheEnd();
  EXPECT_EQ(received.populationSize, 40u);
  EXPECT_EQ(received.generations, 2u);
  EXPECT_EQ(received.mutationProbability, 0.25);
  EXPECT_EQ(received.seed, 9);
  EXPECT_EQ(received.trace, &std::cout);
  EXPECT_NE(runThread, std::this_thread::get_id());
  EXPECT_TRUE(button().IsEnabled());
  EXPECT_FALSE(button(stopId).IsEnabled());

  std::set<std::int32_t> fresh;
  for (const char* typed : {"", " ", "0"}) {
    field("seedField").SetValue(typed);
    runToTheEnd();
    EXPECT_NE(received.seed, 0) << "'" << typed << "'";
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(1), wxString::Format("Sjeme: %d", received.seed));
    fresh.insert(received.seed);
  }
  EXPECT_EQ(fresh.size(), 3u) << "each run draws its own seed";
}

// A seed that is not a whole number of 32 bits is refused like the other fields, and nothing runs.
TEST_F(MainWindowTest, RefusedSeedIsAnsweredWithAMessage) {
  for (const char* typed : {"sedam", "7x", "2147483648", "-2147483649"}) {
    SCOPED_TRACE(typed);
    field("seedField").SetValue(typed);
    Capture errors(std::cerr);
    pressRun();
    EXPECT_FALSE(window->running());
    const std::string message = "Sjeme mora biti cijeli broj od -2147483648 do 2147483647.";
    EXPECT_EQ(errors.text(), message + " (upisano: " + typed + ")\n");
    EXPECT_EQ(this->message(), message);
  }
}

// While a long run works, the event loop goes on: timers fire, a resize is laid out, and the gauge
// and the status bar follow the generations.
TEST_F(MainWindowTest, EventLoopStaysAliveAndTheGaugeAdvancesDuringALongRun) {
  const DroppedOutput quiet;
  fill("30", "400000", "0.3");
  pressRun();
  ASSERT_TRUE(window->running());
  EXPECT_FALSE(button().IsEnabled());
  EXPECT_TRUE(button(stopId).IsEnabled());
  int ticks = 0;
  std::vector<int> gaugeValues;
  const bool advanced = loopUntil([&] { return gaugeValues.size() >= 3; }, std::chrono::seconds(30),
                                  [&] {
                                    if (++ticks == 2) window->SetSize(900, 300);
                                    const int value = gauge().GetValue();
                                    if (value > 0 && (gaugeValues.empty() || value > gaugeValues.back()))
                                      gaugeValues.push_back(value);
                                  });
  EXPECT_TRUE(advanced);
  EXPECT_TRUE(window->running()) << "still under way after " << ticks << " ticks";
  EXPECT_EQ(window->GetSize(), wxSize(900, 300));
  EXPECT_GT(window->staff().GetSize().GetWidth(), 650 - 300) << "the staff took the new width";
  EXPECT_TRUE(message().StartsWith("Generacija ")) << message();
  EXPECT_TRUE(message().Contains(wxString::FromUTF8(" / 400000 \u00b7 najbolji fitness ")));
  EXPECT_TRUE(status().StartsWith("Najbolji fitness: ")) << status();
  EXPECT_FALSE(window->fitnessHistory().empty());
  window->staff().Refresh();
  window->Update();
  press(stopId);
  EXPECT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(5)));
}

// While a run works, further presses of "Pokreni" start nothing and the staff shows the best melody
// so far; "Zaustavi" (the button or the menu item) ends the run within a second and keeps the
// stopped run's best melody, with its fitness and a message saying so.
TEST_F(MainWindowTest, OneRunAtATimeGrowsOnTheStaffAndAStopKeepsItsBestMelody) {
  for (const bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "menu item" : "button");
    const std::vector<std::int8_t> before = {1, 2, 3};
    window->staff().setNotes(before);
    fill("30", "400000", "0.3");
    Capture trace(std::cout);
    pressRun();
    pressRun();
    // The first report may take a while on a loaded machine; the run lasts far longer.
    EXPECT_TRUE(loopUntil([this] { return window->staff().shownNotes().size() == melodyLength; },
                          std::chrono::seconds(30)))
        << "the best so far, before the end";
    pressRun();
    ASSERT_TRUE(window->running());
    if (fromMenu) {
      chooseMenuItem(stopId);
    } else {
      press(stopId);
    }
    EXPECT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(1)));
    EXPECT_EQ(occurrences(trace.text(), "Best of run"), 1u) << "one run";
    const std::vector<std::int8_t> kept = window->staff().shownNotes();
    ASSERT_EQ(kept.size(), melodyLength);
    EXPECT_EQ(status(), wxString::Format("Najbolji fitness: %d",
                                         static_cast<int>(scoreMelody(kept, MelodyStyle::intervals).score)));
    EXPECT_EQ(message(), "Evolucija je zaustavljena; prikazana je najbolja melodija do tada.");
    EXPECT_LT(gauge().GetValue(), gaugeRange);
    EXPECT_TRUE(button().IsEnabled());
  }
}

// Closing the window during a run, with the plot window open, stops the run and ends the program
// normally (in a child process, as the program's own main does).
TEST(TavrelTest, ClosingTheWindowDuringARunEndsTheProgramWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const DroppedOutput quiet;
        wxTheApp->CallOnInit();
        auto* window = wxDynamicCast(wxTopLevelWindows.front(), MainWindow);
        wxStaticCast(wxWindow::FindWindowByName("generationsField", window), wxTextCtrl)->SetValue("400000");
        wxCommandEvent click(wxEVT_BUTTON, runButtonId);
        window->ProcessWindowEvent(click);
        if (!window->running()) std::exit(3);
        window->plotWindow().Show();
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [window](wxTimerEvent&) { window->Close(); });
        closer.StartOnce(300);
        const int code = wxTheApp->OnRun();
        std::exit(code);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, FitnessIsTruncatedTowardZero) {
  const std::pair<double, const char*> cases[] = {{412.0, "Najbolji fitness: 412"},
                                                  {412.99, "Najbolji fitness: 412"},
                                                  {0.5, "Najbolji fitness: 0"},
                                                  {-3.7, "Najbolji fitness: -3"}};
  for (const auto& [fitness, shown] : cases) {
    window->useComposeFunction([fitness = fitness](const ComposeSettings&) {
      return std::optional<Melody>(Melody{std::vector<std::int8_t>(16, 0), fitness});
    });
    runToTheEnd();
    EXPECT_EQ(status(), shown);
  }
}

TEST_F(MainWindowTest, RunWithoutABestMelodyKeepsTheStaffAndSaysSo) {
  window->useComposeFunction([](const ComposeSettings&) { return std::optional<Melody>(); });
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  runToTheEnd();
  EXPECT_EQ(message(), "Evolucija nije dala najbolju melodiju.");
  EXPECT_EQ(window->staff().shownNotes(), before);
}

// Every run goes into the history; "Natrag" and "Naprijed" step through it, and the list saved
// and opened again shows the same melodies.
TEST_F(MainWindowTest, RunsGoIntoAHistoryThatStepsBackAndSurvivesSavingAndOpening) {
  const DroppedOutput quiet;
  std::vector<std::vector<std::int8_t>> shown;
  for (const char* seed : {"3", "4"}) {
    field("seedField").SetValue(seed);
    runToTheEnd();
    shown.push_back(window->staff().shownNotes());
  }
  ASSERT_NE(shown[0], shown[1]);
  ASSERT_EQ(window->melodyHistory().size(), 2u);
  chooseMenuItem(historyBackId);
  EXPECT_EQ(window->staff().shownNotes(), shown[0]);
  EXPECT_EQ(window->GetStatusBar()->GetStatusText(1), "Sjeme: 3");
  chooseMenuItem(historyBackId);
  EXPECT_EQ(window->staff().shownNotes(), shown[0]) << "nothing before the first";
  chooseMenuItem(historyForwardId);
  EXPECT_EQ(window->staff().shownNotes(), shown[1]);

  auto* list = wxStaticCast(wxWindow::FindWindowByName("historyList", &window->historyWindow()), wxListBox);
  ASSERT_EQ(list->GetCount(), 2u);
  list->SetSelection(0);
  wxCommandEvent select(wxEVT_LISTBOX, list->GetId());
  select.SetEventObject(list);
  select.SetInt(0);
  list->ProcessWindowEvent(select);
  EXPECT_EQ(window->staff().shownNotes(), shown[0]);

  std::string folder = testing::TempDir() + "tavrel_history_XXXXXX";
  ASSERT_NE(::mkdtemp(&folder[0]), nullptr);
  const std::string file = folder + "/povijest.xml";
  window->useHistoryFileChooser([&file](bool) { return file; });
  chooseMenuItem(historySaveId);
  MainWindow* other = Tavrel::openMainWindow();
  other->useHistoryFileChooser([&file](bool) { return file; });
  wxCommandEvent open(wxEVT_MENU, historyOpenId);
  other->ProcessWindowEvent(open);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(other->melodyHistory().size(), 2u);
  EXPECT_EQ(other->staff().shownNotes(), shown[1]) << "the last melody of the list is shown";
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(other->melodyHistory().at(i).score.notes, shown[i]);
    EXPECT_EQ(other->melodyHistory().at(i).score.run.seed, i == 0 ? 3 : 4);
  }
  other->Destroy();
}

// A note moved by hand changes the fitness at once, is recorded as an edit of the run's melody in a
// new entry, and "Nastavi od ove melodije" hands the edited melody to the next run.
TEST_F(MainWindowTest, AnEditedMelodySeedsTheNextRun) {
  const DroppedOutput quiet;
  field("seedField").SetValue("5");
  runToTheEnd();
  const std::vector<std::int8_t> composed = window->staff().shownNotes();
  DrawingArea& staff = window->staff();
  staff.SetFocus();
  const int firstNoteCentre = static_cast<int>((60 + 8) * staff.scale());
  staff.selectNote(staff.noteAt(wxPoint(firstNoteCentre, 50)));
  ASSERT_EQ(staff.selectedNote(), std::optional<std::size_t>(0));
  const int step = composed[0] < 13 ? 1 : -1;
  ASSERT_TRUE(staff.moveSelectedNote(step));
  std::vector<std::int8_t> edited = composed;
  edited[0] = static_cast<std::int8_t>(edited[0] + step);
  EXPECT_EQ(staff.shownNotes(), edited);
  ASSERT_EQ(window->melodyHistory().size(), 2u) << "the composed melody stays in the history";
  EXPECT_EQ(window->melodyHistory().at(0).score.notes, composed);
  const HistoryEntry& entry = window->melodyHistory().current();
  EXPECT_EQ(entry.score.run.seed, 5);
  EXPECT_EQ(entry.edits, "0:" + std::to_string(composed[0]) + ">" + std::to_string(edited[0]));
  EXPECT_EQ(entry.fitness, scoreMelody(edited, MelodyStyle::intervals).score);
  EXPECT_EQ(status(), wxString::Format("Najbolji fitness: %d",
                                       static_cast<int>(scoreMelody(edited, MelodyStyle::intervals).score)));
  EXPECT_FALSE(staff.moveSelectedNote(step > 0 ? 14 : -14)) << "never beyond the scale";

  ComposeSettings received;
  window->useComposeFunction([&received](const ComposeSettings& settings) {
    received = settings;
    return compose(settings);
  });
  chooseMenuItem(continueId);
  ASSERT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(60)));
  EXPECT_EQ(received.startMelody, edited);
  EXPECT_GE(window->melodyHistory().current().fitness, scoreMelody(edited, MelodyStyle::intervals).score);
  EXPECT_EQ(window->melodyHistory().current().score.run.startMelody, edited) << "recorded with the run";
}

// Beyond 32768 members the simple generator is told to be short, in the window, with its remedy;
// the 64-bit generator takes the warning away.
TEST_F(MainWindowTest, APopulationBeyondTheSimpleGeneratorsReachIsWarnedOf) {
  auto* warning = wxWindow::FindWindowByName("reachWarning", window);
  auto* generator = wxStaticCast(wxWindow::FindWindowByName("generatorField", window), wxChoice);
  EXPECT_EQ(generator->GetStringSelection(), "jednostavni (15-bitni)");
  struct Case {
    const char* population;
    int generator;
    bool warned;
  };
  for (const Case& c : {Case{"32768", 0, false}, Case{"50000", 0, true}, Case{"50000", 1, false},
                        Case{"abc", 0, false}, Case{"50000", 0, true}}) {
    generator->SetSelection(c.generator);
    wxCommandEvent chosen(wxEVT_CHOICE, generator->GetId());
    chosen.SetEventObject(generator);
    generator->ProcessWindowEvent(chosen);
    field("populationSizeField").SetValue(c.population);
    EXPECT_EQ(warning->IsShown(), c.warned) << c.population << " " << c.generator;
    if (c.warned) {
      const wxString text = wxStaticCast(warning, wxStaticText)->GetLabel();
      EXPECT_TRUE(text.Contains("32768") && text.Contains("64-bitni")) << text;
    }
  }
}

// Fields are disabled while a run works.
TEST_F(MainWindowTest, ChoicesAreDisabledDuringARun) {
  const DroppedOutput quiet;
  fill("30", "400000", "0.3");
  pressRun();
  for (const char* name :
       {"populationSizeField", "generationsField", "mutationField", "seedField", "tempoField",
        "instrumentField", "generatorField", "styleField", "tonicField", "modeField", "rhythmField"}) {
    EXPECT_FALSE(wxWindow::FindWindowByName(name, window)->IsEnabled()) << name;
  }
  press(stopId);
  ASSERT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(wxWindow::FindWindowByName("tempoField", window)->IsEnabled());
}

// A run stopped before it found anything leaves the previous melody, and says so.
TEST_F(MainWindowTest, StopBeforeAnyMelodyKeepsThePreviousOne) {
  window->useComposeFunction([](const ComposeSettings&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::optional<Melody>();
  });
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  pressRun();
  press(stopId);
  ASSERT_TRUE(loopUntil([this] { return !window->running(); }, std::chrono::seconds(5)));
  EXPECT_EQ(window->staff().shownNotes(), before);
  EXPECT_EQ(message(), "Evolucija je zaustavljena; prethodna melodija je zadrzana.");
}

// The worker hands its failure to the event thread, from where it leaves the event loop (and in
// the program, its main, which ends with one line).
TEST_F(MainWindowTest, ARunOutOfMemoryLeavesTheEventLoop) {
  window->useComposeFunction([](const ComposeSettings&) -> std::optional<Melody> { throw std::bad_alloc(); });
  pressRun();
  EXPECT_THROW(loopUntil([this] { return !window->running(); }, std::chrono::seconds(60)), std::bad_alloc);
  EXPECT_FALSE(window->running());
}

TEST(TavrelTest, StartUpOpensTheMainWindowAndEntersTheEventLoop) {
  ASSERT_TRUE(wxTopLevelWindows.empty());
  EXPECT_TRUE(wxTheApp->CallOnInit());
  ASSERT_EQ(wxTopLevelWindows.size(), 1u);
  auto* window = wxDynamicCast(wxTopLevelWindows.front(), MainWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTitle(), "Tavrel");
  EXPECT_TRUE(window->IsShown());
  window->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace tavrel

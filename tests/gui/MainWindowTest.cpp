// The main window as a person sees it: its texts, its layout, and what a press of "Pokreni" does.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "gui/MainWindow.h"
#include "gui/Tavrel.h"
#include "melody/Composer.h"

namespace tavrel {
namespace {

static_assert(wxID_EXIT == 5006, "the exit item's identifier is the toolkit's standard one");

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
  wxButton& button() const { return *wxStaticCast(window->FindWindow(runButtonId), wxButton); }
  wxString status() const { return window->GetStatusBar()->GetStatusText(0); }

  void fill(const char* populationSize, const char* generations, const char* mutation) const {
    field("populationSizeField").SetValue(populationSize);
    field("generationsField").SetValue(generations);
    field("mutationField").SetValue(mutation);
  }

  // As a click on "Pokreni" does: the button's event, passed up to the window.
  void pressRun() const {
    wxCommandEvent click(wxEVT_BUTTON, runButtonId);
    click.SetEventObject(&button());
    button().ProcessWindowEvent(click);
  }

  MainWindow* window = nullptr;
};

TEST_F(MainWindowTest, StartsWithTitleTextsPresetsAndEmptyStaffAndStatus) {
  EXPECT_EQ(window->GetTitle(), "Tavrel");
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetSize(), wxSize(650, 250));
  const wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(window->GetPosition(), wxPoint((screen.x - 650) / 2, (screen.y - 250) / 2));

  std::vector<wxString> texts;
  for (const wxStaticText* label : labels()) texts.push_back(label->GetLabel());
  EXPECT_EQ(texts, (std::vector<wxString>{"Velicina populacije:", "Broj generacija:",
                                          "Vjerojatnost mutacije:"}));
  EXPECT_EQ(field("populationSizeField").GetValue(), "30");
  EXPECT_EQ(field("generationsField").GetValue(), "30");
  EXPECT_EQ(field("mutationField").GetValue(), "0.3");
  EXPECT_EQ(button().GetLabel(), "Pokreni");
  EXPECT_EQ(button().GetId(), 1);

  const wxMenuBar* menus = window->GetMenuBar();
  ASSERT_EQ(menus->GetMenuCount(), 1u);
  EXPECT_EQ(menus->GetMenuLabel(0), "&Program");
  ASSERT_EQ(menus->GetMenu(0)->GetMenuItemCount(), 1u);
  const wxMenuItem* exit = menus->GetMenu(0)->FindItemByPosition(0);
  EXPECT_EQ(exit->GetId(), wxID_EXIT);
  EXPECT_EQ(exit->GetItemLabel(), "&Izlaz");
  EXPECT_EQ(exit->GetHelp(), "");

  EXPECT_EQ(window->GetStatusBar()->GetFieldsCount(), 1);
  EXPECT_EQ(status(), "");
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
  EXPECT_TRUE(staff.HasScrollbar(wxHORIZONTAL));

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
  EXPECT_EQ(buttonRect.GetTop(), field("mutationField").GetRect().GetBottom() + 1 + 10);

  // The surface shows as such once the staff is smaller than it (a larger staff is all surface).
  staff.SetSize(200, 60);
  EXPECT_EQ(staff.GetVirtualSize(), wxSize(850, 100));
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

// A field that is not a whole number (or real number) ends the command before anything runs, even
// when an earlier field holds a number the run could not use.
TEST_F(MainWindowTest, FieldThatIsNotANumberChangesNothing) {
  const Fields cases[] = {
      {"", "30", "0.3"},   {"abc", "30", "0.3"}, {"30x", "30", "0.3"}, {"30", "", "0.3"},
      {"30", "3 0", "0.3"}, {"30", "30", ""},    {"30", "30", "0,3"},  {"30", "30", "0.3a"},
      {"0", "abc", "0.3"}, {"30", "-1", "x"},
  };
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  window->SetStatusText("before");
  for (const Fields& c : cases) {
    fill(c.populationSize, c.generations, c.mutation);
    pressRun();
    EXPECT_EQ(status(), "before") << c.populationSize << " | " << c.generations << " | " << c.mutation;
    EXPECT_EQ(window->staff().shownNotes(), before);
  }
}

TEST_F(MainWindowTest, NumbersTheRunCannotUseAreRefusedWithAMessage) {
  ASSERT_FALSE(populationFitsInMemory(2147483647));
  struct Case {
    Fields fields;
    const char* message;
    const char* value;
  };
  const Case cases[] = {
      {{"0", "30", "0.3"}, "Velicina populacije mora biti barem 1.", "0"},
      {{"-5", "30", "0.3"}, "Velicina populacije mora biti barem 1.", "-5"},
      {{"30", "-1", "0.3"}, "Broj generacija ne smije biti negativan.", "-1"},
      {{"2147483647", "30", "0.3"}, "Populacija je prevelika za raspolozivu memoriju.", "2147483647"},
  };
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fill(c.fields.populationSize, c.fields.generations, c.fields.mutation);
    testing::internal::CaptureStderr();
    pressRun();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(c.message) + " (upisano: " + c.value + ")\n");
    EXPECT_EQ(status(), c.message);
    EXPECT_EQ(window->staff().shownNotes(), before);
  }
}

// A seeded run shows the same melody and fitness as the shared run with the same settings.
TEST_F(MainWindowTest, RunShowsTheBestMelodyAndItsTruncatedFitness) {
  struct Case {
    Fields fields;
    ComposeSettings settings;
  };
  const Case cases[] = {
      {{"10", "3", "0.3"}, {10, 3, 0.3, 7, nullptr}},
      {{" 40", "+2", " 1e-1"}, {40, 2, 0.1, 11, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.populationSize);
    const std::optional<Melody> expected = compose(c.settings);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->notes.size(), 16u);
    window->setSeed(c.settings.seed);
    fill(c.fields.populationSize, c.fields.generations, c.fields.mutation);
    pressRun();
    EXPECT_EQ(status(), wxString::Format("Najbolji fitness: %d", static_cast<int>(expected->fitness)));
    EXPECT_EQ(window->staff().shownNotes(), expected->notes);
  }
}

// The command hands the converted fields and the seed to the run, with the trace on standard
// output, and shows the busy cursor while the run works.
TEST_F(MainWindowTest, RunReceivesTheFieldsAndShowsTheBusyCursor) {
  ComposeSettings received;
  bool busy = false;
  window->useComposeFunction([&](const ComposeSettings& settings) {
    received = settings;
    busy = wxIsBusy();
    return std::optional<Melody>(Melody{std::vector<std::int8_t>(16, 5), 1.0});
  });
  window->setSeed(9);
  fill(" 40", "+2", "-0.5");
  pressRun();
  EXPECT_EQ(received.populationSize, 40u);
  EXPECT_EQ(received.generations, 2u);
  EXPECT_EQ(received.mutationProbability, -0.5) << "any probability goes to the mutation rule";
  EXPECT_EQ(received.seed, 9);
  EXPECT_EQ(received.trace, &std::cout);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(wxIsBusy());
}

TEST_F(MainWindowTest, FitnessIsTruncatedTowardZero) {
  const std::pair<double, const char*> cases[] = {
      {412.0, "Najbolji fitness: 412"}, {412.99, "Najbolji fitness: 412"},
      {0.5, "Najbolji fitness: 0"}, {-3.7, "Najbolji fitness: -3"}};
  for (const auto& [fitness, shown] : cases) {
    window->useComposeFunction([fitness = fitness](const ComposeSettings&) {
      return std::optional<Melody>(Melody{std::vector<std::int8_t>(16, 0), fitness});
    });
    pressRun();
    EXPECT_EQ(status(), shown);
  }
}

TEST_F(MainWindowTest, RunWithoutABestMelodyKeepsTheStaffAndSaysSo) {
  window->useComposeFunction([](const ComposeSettings&) { return std::optional<Melody>(); });
  const std::vector<std::int8_t> before = {1, 2, 3};
  window->staff().setNotes(before);
  pressRun();
  EXPECT_EQ(status(), "Evolucija nije dala najbolju melodiju.");
  EXPECT_EQ(window->staff().shownNotes(), before);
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

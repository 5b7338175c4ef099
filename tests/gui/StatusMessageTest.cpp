// The status bar's message field: a message too long for it is cut between words, never inside
// one, and is whole in the field's tip.
#include "gui/StatusMessage.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/tooltip.h>

namespace tavrel {
namespace {

TEST(StatusMessage, ALongMessageIsCutBetweenWordsAndWholeInTheTip) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Tavrel", wxDefaultPosition, wxSize(520, 200));
  // The frame is gone, however the test ends, before another test counts the top-level windows.
  struct Closing {
    wxFrame* frame;
    ~Closing() {
      frame->Destroy();
      wxTheApp->ProcessIdle();
    }
  } closing{frame};
  createStatusFields(*frame);
  frame->Show();
  const wxString ellipsis = wxString::FromUTF8("\u2026");
  const wxString shortMessage = "Note su kopirane.";
  const wxString longMessage =
      "Nije spremljeno: /tmp/jedna/vrlo/duga/mapa/melodija-123456.wav: no sound font at "
      "/usr/share/sounds/sf2/FluidR3_GM.sf2 (install the Debian package fluid-soundfont-gm)";
  for (const wxString& message : {shortMessage, longMessage}) {
    showMessage(*frame, message);
    const wxString shown = frame->GetStatusBar()->GetStatusText(messageStatusField);
    ASSERT_NE(frame->GetStatusBar()->GetToolTip(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetToolTip()->GetTip(), message);
    if (message == shortMessage) {
      EXPECT_EQ(shown, message);
      continue;
    }
    ASSERT_TRUE(shown.EndsWith(ellipsis)) << shown;
    const wxString kept = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(message.StartsWith(kept)) << shown;
    EXPECT_EQ(message[kept.size()], ' ') << "cut inside a word: " << shown;
  }
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(fitnessStatusField), "")
      << "the fitness field is left alone";
}

}  // namespace
}  // namespace tavrel

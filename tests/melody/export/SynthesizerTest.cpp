// The synthesizer's library prints its messages wherever the process told it to: the synthesizer
// takes them while it lives and gives the host's log functions back afterwards.
#include "melody/export/Synthesizer.h"

#include <fluidsynth.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "melody/export/ExportFixture.h"
#include "melody/export/WavFile.h"

namespace {

using testsupport::ExportTest;

std::vector<std::string> hostMessages;
void hostLog(int, const char* message, void*) { hostMessages.push_back(message); }

constexpr int levels[] = {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};

TEST_F(ExportTest, TheHostsLogFunctionsHearNothingFromASynthesizerAndComeBackAfterIt) {
  std::ofstream(path("broken.sf2")) << "not a sound font";
  struct Use {
    const char* what;
    const char* soundFont;  // null: the installed one
    bool written;
  };
  for (const Use& use : {Use{"a rendered file", nullptr, true}, Use{"a broken sound font", "broken.sf2", false}}) {
    for (int level : levels) fluid_set_log_function(level, hostLog, nullptr);
    hostMessages.clear();
    if (use.soundFont != nullptr) ::setenv("TAVREL_SOUNDFONT", path(use.soundFont).c_str(), 1);
    std::string reason;
    EXPECT_EQ(tavrel::writeWavFile(path("melody.wav"), score, &reason), use.written) << use.what << ": " << reason;
    ::unsetenv("TAVREL_SOUNDFONT");
    if (!use.written) {
      EXPECT_NE(reason.find("cannot load the sound font"), std::string::npos) << reason;
    }
    EXPECT_TRUE(hostMessages.empty()) << use.what << ": " << hostMessages.front();
    for (int level : levels) {
      EXPECT_EQ(fluid_set_log_function(level, fluid_default_log_function, nullptr), hostLog) << use.what << ", level " << level;
    }
  }
}

}  // namespace

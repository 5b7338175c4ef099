// The sound system's error handler is the process's: a player holds its messages back only while its
// driver lives, and the host's handler is back afterwards, with or without a device to play on.
#include "melody/export/Player.h"

#include <alsa/asoundlib.h>

#include <string>

#include "melody/export/ExportFixture.h"

namespace {

using testsupport::ExportTest;

void hostHandler(const char*, int, const char*, int, const char*, ...) {}

TEST_F(ExportTest, ThePlayerGivesTheSoundSystemsErrorHandlerBack) {
  snd_lib_error_set_handler(hostHandler);
  {
    tavrel::Player player;
    std::string reason;
    const bool started = player.start(score, &reason);
    EXPECT_EQ(snd_lib_error == hostHandler, !started) << "while playing, or after a failed start: " << reason;
    player.stop();
    EXPECT_EQ(snd_lib_error, hostHandler) << "after stop";
    player.start(score, &reason);
  }
  EXPECT_EQ(snd_lib_error, hostHandler) << "after the player is gone";
  snd_lib_error_set_handler(nullptr);
}

}  // namespace

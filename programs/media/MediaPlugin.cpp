// The composer's plug-in: the audio file and the playback through the sound libraries, and the
// staff pictures through the desktop toolkit when the build has it.
#include "melody/export/Player.h"
#include "melody/export/WavFile.h"
#include "programs/MelodyMedia.h"
#ifdef TAVREL_STAFF_PICTURES
#include "gui/HeadlessToolkit.h"
#endif

namespace tavrel {
namespace {

class LinkedMedia : public MelodyMedia {
 public:
  bool writeWav(const std::string& path, const Score& score, std::string* reason) override {
    return writeWavFile(path, score, reason);
  }

  bool play(const Score& score, std::string* reason) override {
    Player player;
    if (!player.start(score, reason)) return false;
    player.wait();
    return true;
  }

#ifdef TAVREL_STAFF_PICTURES
  StaffPictureWriter pictures() override { return toolkit.pictureWriter(); }

 private:
  HeadlessToolkit toolkit;  // started on the first picture, stopped with this object
#else
  StaffPictureWriter pictures() override { return {}; }
#endif
};

}  // namespace
}  // namespace tavrel

extern "C" __attribute__((visibility("default"))) tavrel::MelodyMedia* tavrelMelodyMedia() {
  return new tavrel::LinkedMedia;
}

#pragma once
// The parts of a composer run that need the sound and window libraries: the audio file, the staff
// pictures and the playback. They live in a plug-in that the composer loads only when one of them is
// asked for, so that an ordinary run starts without those libraries.
#include <memory>
#include <string>

#include "melody/export/Score.h"
#include "melody/export/StaffPicture.h"

namespace tavrel {

class MelodyMedia {
 public:
  virtual ~MelodyMedia() = default;
  // The melody rendered into a WAV file; false with the reason.
  virtual bool writeWav(const std::string& path, const Score& score, std::string* reason) = 0;
  // Plays the melody to its end; false with what is missing (a sound font, an audio device).
  virtual bool play(const Score& score, std::string* reason) = 0;
  // Draws the staff into picture files; empty in a build without the desktop toolkit.
  virtual StaffPictureWriter pictures() = 0;
};

// The plug-in's file, loaded on the first call of get and kept loaded to the end of the process:
// the window's libraries are not made to be unloaded.
class MediaPlugin {
 public:
  explicit MediaPlugin(std::string path);
  ~MediaPlugin();  // ends the plug-in's parts (the toolkit among them) while the process goes on
  MediaPlugin(const MediaPlugin&) = delete;
  MediaPlugin& operator=(const MediaPlugin&) = delete;

  // The plug-in's parts, or null with one line saying why they cannot be had (the same line on
  // every call).
  MelodyMedia* get(std::string* reason);

  // Where the plug-in lies for the running program: the relative path from the program's folder.
  static std::string besideProgram(const std::string& relativePath);

  // The name of the function a plug-in offers: it returns a new MelodyMedia for the caller to own.
  static constexpr const char* entryName = "tavrelMelodyMedia";

 private:
  std::string path_;
  std::unique_ptr<MelodyMedia> media_;
  std::string failure_;  // why loading failed; empty before the first call and after a success
};

}  // namespace tavrel

#pragma once
// The files a composer run writes, and its playback, after the melody is found.
#include <iosfwd>
#include <string>

#include "melody/export/Score.h"
#include "programs/MelodyMedia.h"

namespace tavrel {

// File names as typed (empty: not written) and whether to play the melody.
struct MelodyFileRequest {
  std::string midi;
  std::string musicXml;
  std::string wav;
  std::string png;
  std::string svg;
  bool play = false;
  MediaPlugin* media = nullptr;  // the audio, pictures and playback; loaded only when one is asked for
};

// False after one line on errors when two of the files asked for are one file (the same name, or
// names that lead to one file through links); checked before the run, so that no file holds only
// the last writer's bytes.
bool checkMelodyFileNames(const MelodyFileRequest& request, std::ostream& errors);

// Writes every file asked for, then plays the melody to its end. Each failure (a file that cannot
// be written, no sound font, no display, no audio device) is one line on errors naming the option
// and the file; the others go ahead. True when nothing failed.
bool writeMelodyFiles(const MelodyFileRequest& request, const Score& score, std::ostream& errors);

}  // namespace tavrel

#include "programs/MelodyFiles.h"

#include <ostream>

#include "melody/export/MidiFile.h"
#include "melody/export/MusicXmlFile.h"
#include "melody/export/Player.h"
#include "melody/export/WavFile.h"

namespace tavrel {
namespace {

using FileWriter = bool (*)(const std::string& path, const Score& score, std::string* reason);

bool report(std::ostream& errors, const char* option, const std::string& path, const std::string& reason) {
  errors << option << " \"" << path << "\": not written: " << reason << std::endl;
  return false;
}

bool writeOne(std::ostream& errors, const char* option, const std::string& path, const Score& score,
              FileWriter write) {
  std::string reason;
  return path.empty() || write(path, score, &reason) || report(errors, option, path, reason);
}

bool drawOne(std::ostream& errors, const char* option, const std::string& path, PictureFormat format,
             const Score& score, const StaffPictureWriter& pictures) {
  if (path.empty()) return true;
  if (!pictures) {
    return report(
        errors, option, path,
        "this build draws no pictures (build it with the desktop program, which needs libwxgtk3.2-dev)");
  }
  std::string reason;
  return pictures(path, format, score.notes, &reason, score.run.key, score.lengths) || report(errors, option, path, reason);
}

bool play(std::ostream& errors, const Score& score) {
  Player player;
  std::string reason;
  if (!player.start(score, &reason)) {
    errors << "--play: " << reason << std::endl;
    return false;
  }
  player.wait();
  return true;
}

}  // namespace

bool writeMelodyFiles(const MelodyFileRequest& request, const Score& score, std::ostream& errors) {
  // Every step runs even after a failure, so that one missing part costs only its own file.
  bool fine = writeOne(errors, "--midi", request.midi, score, writeMidiFile);
  fine = writeOne(errors, "--musicxml", request.musicXml, score, writeMusicXmlFile) && fine;
  fine = writeOne(errors, "--wav", request.wav, score, writeWavFile) && fine;
  fine = drawOne(errors, "--png", request.png, PictureFormat::Png, score, request.pictures) && fine;
  fine = drawOne(errors, "--svg", request.svg, PictureFormat::Svg, score, request.pictures) && fine;
  return (!request.play || play(errors, score)) && fine;
}

}  // namespace tavrel

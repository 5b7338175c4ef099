/*
 * Writes the files asked for in a MelodyFileRequest and then plays the melody, one step after
 * another. The MIDI and MusicXML writers are called directly, while the WAV file, the pictures and
 * the playback get their part through mediaOf, which has the plug-in loaded when a step first
 * needs it. A step that was not asked for counts as a success; a failed one prints a line and
 * gives false, and writeMelodyFiles joins the results into one.
 */
#include "programs/MelodyFiles.h"

#include <ostream>
#include <vector>

#include "melody/export/MidiFile.h"
#include "melody/export/MusicXmlFile.h"
#include "programs/OutputCheck.h"

namespace tavrel {
namespace {

using FileWriter = bool (*)(const std::string& path, const Score& score, std::string* reason);

// Returns false so that a caller can end a chain of || with it and pass the failure on in the same
// expression.
bool report(std::ostream& errors, const char* option, const std::string& path, const std::string& reason) {
  errors << option << " \"" << path << "\": not written: " << reason << std::endl;
  return false;
}

bool writeOne(std::ostream& errors, const char* option, const std::string& path, const Score& score,
              FileWriter write) {
  std::string reason;
  // The chain stops at the first true: an empty path skips the writer, a successful write skips
  // the report, and a failed write reaches report with the reason the writer left.
  return path.empty() || write(path, score, &reason) || report(errors, option, path, reason);
}

// The plug-in's parts, loaded now that one of them is needed; null with the reason.
MelodyMedia* mediaOf(const MelodyFileRequest& request, std::string* reason) {
  if (request.media) return request.media->get(reason);
  *reason = "this program has no sound and picture plug-in";
  return nullptr;
}

bool writeWav(std::ostream& errors, const MelodyFileRequest& request, const Score& score) {
  if (request.wav.empty()) return true;
  std::string reason;
  MelodyMedia* media = mediaOf(request, &reason);
  // The reason comes from mediaOf when media is null, else from the failed writeWav.
  return (media && media->writeWav(request.wav, score, &reason)) || report(errors, "--wav", request.wav, reason);
}

bool drawOne(std::ostream& errors, const char* option, const std::string& path, PictureFormat format,
             const Score& score, const MelodyFileRequest& request) {
  if (path.empty()) return true;
  std::string reason;
  MelodyMedia* media = mediaOf(request, &reason);
  if (!media) return report(errors, option, path, reason);
  const StaffPictureWriter pictures = media->pictures();
  // A loaded plug-in may still have no picture writer; no call has filled in a reason then, so the
  // message is given here.
  if (!pictures) {
    return report(
        errors, option, path,
        "this build draws no pictures (build it with the desktop program, which needs libwxgtk3.2-dev)");
  }
  return pictures(path, format, score.notes, &reason, score.run.key, score.lengths) || report(errors, option, path, reason);
}

bool play(std::ostream& errors, const MelodyFileRequest& request, const Score& score) {
  std::string reason;
  MelodyMedia* media = mediaOf(request, &reason);
  if (!media || !media->play(score, &reason)) {
    errors << "--play: " << reason << std::endl;
    return false;
  }
  return true;
}

}  // namespace

bool checkMelodyFileNames(const MelodyFileRequest& request, std::ostream& errors) {
  std::vector<vendil::NamedFile> outputs;
  for (const vendil::NamedFile& file : {vendil::NamedFile{"--midi", request.midi}, {"--musicxml", request.musicXml},
                                        {"--wav", request.wav}, {"--png", request.png}, {"--svg", request.svg}}) {
    // An empty path means the option was not given, so it stays out of the list.
    if (!file.path.empty()) outputs.push_back(file);
  }
  return vendil::checkDistinctOutputs(outputs, {}, "tavrel-compose", errors);
}

bool writeMelodyFiles(const MelodyFileRequest& request, const Score& score, std::ostream& errors) {
  // Every step runs even after a failure, so that one missing part costs only its own file.
  bool fine = writeOne(errors, "--midi", request.midi, score, writeMidiFile);
  // The call stands left of && because a false fine on that side would short-circuit and skip the
  // writer.
  fine = writeOne(errors, "--musicxml", request.musicXml, score, writeMusicXmlFile) && fine;
  fine = writeWav(errors, request, score) && fine;
  fine = drawOne(errors, "--png", request.png, PictureFormat::Png, score, request) && fine;
  fine = drawOne(errors, "--svg", request.svg, PictureFormat::Svg, score, request) && fine;
  // Playback is tried even when fine is already false; without request.play, fine alone decides.
  return (!request.play || play(errors, request, score)) && fine;
}

}  // namespace tavrel

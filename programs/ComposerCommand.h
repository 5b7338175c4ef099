#pragma once
// The headless composer's checks and printing, kept out of its main so that tests reach them.
#include <iosfwd>
#include <string>

#include "programs/MelodyFiles.h"

namespace tavrel {

// The option values as typed on the command line; the defaults are the window's presets.
struct ComposeOptions {
  std::string population = "30";
  std::string generations = "30";
  std::string mutation = "0.3";
  std::string seed = "0";  // 0: a fresh seed, shown on the errors stream as "Sjeme: S"
  bool quiet = false;
  std::string tempo = "120";
  std::string instrument = "0";
  std::string generator = "simple";  // or "mt64", the 64-bit generator
  std::string style = "intervals";   // "intervals" or "melodic"
  std::string key = "a";             // the tonic: c, c#, d, … h
  std::string mode = "minor";        // minor, harmonic, major, dorian, phrygian, lydian, mixolydian
  bool rhythm = false;               // melodies carry note lengths filling four bars
  bool scoring = false;              // score the melody in scoreNotes instead of composing
  std::string scoreNotes;            // note names as --quiet prints them, e.g. "e1 c1 a2" or "e1:8 c1:8 a2:2"
  bool explain = false;              // with scoring, one line per feature before the score
  MelodyFileRequest files;
};

// Exit codes of the composer.
constexpr int exitSuccess = 0;
constexpr int exitRunFailed = 1;
constexpr int exitBadUsage = 2;
constexpr int exitFileFailed = 3;  // the melody was found but a file or the playback failed

// Checks the options, runs the evolution and prints its trace (unless quiet) and the result on out,
// then writes the files asked for and plays the melody. A refused option gives one line on errors
// naming it and its value, and no run.
// With scoring, prints the score of the given melody ("Ocjena: S") instead, preceded with explain by
// the breakdown; a name that is not a scale note is refused with the valid names. Lengths written
// after the names, or rhythm, score the melody's rhythm as well.
int composeCommand(const ComposeOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace tavrel

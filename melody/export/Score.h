#pragma once
// What every exported file of a melody holds: the notes, how they are played, and the run that
// composed them, so that the file alone is enough to compose the same melody again.
#include <cstdint>
#include <string>
#include <vector>

#include "melody/Composer.h"

namespace tavrel {

struct Score {
  std::vector<std::int8_t> notes;  // note indices 0..13 in run.key
  ComposeSettings run;             // the settings and the seed the melody came from
  int tempo = 120;                 // quarter notes per minute
  int instrument = 0;              // General MIDI program, 0 (acoustic grand piano) to 127
  std::vector<std::int8_t> lengths{};  // in eighths, one per note; empty: every note a quarter
};

constexpr int lowestTempo = 20;
constexpr int highestTempo = 300;
constexpr int highestInstrument = 127;
// Ticks of a quarter note in the MIDI file, and the resolution of the played and rendered notes.
constexpr int ticksPerQuarter = 480;
constexpr int noteVelocity = 90;

// Each note's length in MIDI ticks (a quarter for every note of a melody without lengths).
std::vector<int> noteTicks(const Score& score);

// One line naming the seed and the settings, e.g. "Tavrel: seed 7, population 30, generations 30,
// mutation 0.3, tempo 120, instrument 0", followed by ", style melodic" for a style other than
// the interval score, ", key d dorian" for a key other than A natural minor and ", rhythm" for a
// melody with lengths.
std::string describeRun(const Score& score);

}  // namespace tavrel

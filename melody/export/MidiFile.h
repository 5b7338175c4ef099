#pragma once
// The melody as a Standard MIDI File: one track in 4/4 with its name, tempo, instrument and a text
// event naming the run, then one quarter note per melody note.
#include <string>

#include "melody/export/Score.h"

namespace tavrel {

// The track name the file carries.
extern const char* const midiTrackName;

// Writes the file whole or not at all; false with the reason when it cannot.
bool writeMidiFile(const std::string& path, const Score& score, std::string* reason);

}  // namespace tavrel

#pragma once
// The melody rendered offline into a 44.1 kHz 16-bit WAV file: no sound device is needed.
#include <string>

#include "melody/export/Score.h"

namespace tavrel {

// Renders the notes and a release tail through the General MIDI sound font, normalised so that the
// loudest sample lies at about -1 dBFS, and writes the file
// whole or not at all; false with the reason (a missing sound font among them) when it cannot.
bool writeWavFile(const std::string& path, const Score& score, std::string* reason);

}  // namespace tavrel

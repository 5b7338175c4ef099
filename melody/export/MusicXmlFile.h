#pragma once
// The melody as a MusicXML 4.0 partwise score: one part on a treble staff in 4/4, four measures of
// four quarter notes, a tempo mark, and the run's seed and settings in its identification.
#include <string>

#include "melody/export/Score.h"

namespace tavrel {

// The document's text, header and document type included.
std::string musicXmlText(const Score& score);

// Writes the file whole or not at all; false with the reason when it cannot.
bool writeMusicXmlFile(const std::string& path, const Score& score, std::string* reason);

}  // namespace tavrel

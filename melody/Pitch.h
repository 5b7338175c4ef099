#pragma once
// Where a note index sounds and how it is written: the pitch the staff shows for it under the
// treble clef. Every exported format takes its pitches from here.
#include <cstdint>

namespace tavrel {

struct NotatedPitch {
  char step;   // 'A'..'G'; the scale has no accidentals
  int octave;  // scientific octave: middle C is C4
};

// The MIDI key of a note index 0..13: index 0 is A3 (57), index 13 is G5 (79).
int midiKey(std::int8_t index);
// The step and octave of a note index, read off its MIDI key.
NotatedPitch notatedPitch(std::int8_t index);

}  // namespace tavrel

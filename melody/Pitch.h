#pragma once
// Where a note index sounds and how it is written in a key: the pitch the staff shows for it under
// the treble clef. Every exported format takes its pitches from here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melody/Key.h"

namespace tavrel {

struct NotatedPitch {
  char step;      // 'A'..'G'
  int alter = 0;  // -1 flat, 0, +1 sharp (A natural minor, the default key, has none)
  int octave;     // scientific octave: middle C is C4
};

// The MIDI key of a note index 0..13: in the default key index 0 is A3 (57), index 13 is G5 (79).
int midiKey(const Key& key, std::int8_t index);
// The step, alteration and octave of a note index: steps follow the key's letters from its tonic.
NotatedPitch notatedPitch(const Key& key, std::int8_t index);
// Staff steps (lines and spaces) above A3, the second ledger line below the treble staff.
int staffStep(const NotatedPitch& pitch);

// The name the composer prints for a note index: the pitch's name as noteNames gives it in the
// default key ("a1" is A3, "a2" the A above it, sharps written "#"; "g0" lies below a1).
std::string noteName(const Key& key, std::int8_t index);
// The notes by name, each followed by one space: what the composer prints and "Kopiraj note" copies.
std::string noteNamesText(const std::vector<std::int8_t>& notes, const Key& key = Key{});
// The note index of a name in the key ("a1" .. "g2" in the default key), or none for any other text.
std::optional<std::int8_t> noteIndexNamed(std::string_view name, const Key& key = Key{});

}  // namespace tavrel

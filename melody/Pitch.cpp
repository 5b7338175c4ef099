/*
 * Turns note indices into MIDI keys, staff positions and printed names, and names back into
 * indices. Both the notation and the names start from midiKey, so they agree on the sounding
 * pitch. Reading a name compares it with what noteName prints, so the two directions cannot drift
 * apart.
 */
#include "melody/Pitch.h"

namespace tavrel {
namespace {

constexpr int octaveSemitones = 12;
constexpr int stepsPerOctave = 7;
constexpr char steps[] = "CDEFGAB";
constexpr int naturalPitchClass[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int keyOfA3 = 57;
// Staff steps from C0 to A3.
constexpr int stepsToA3 = 3 * stepsPerOctave + 5;
// Pitch-class names from a, in the order the note names count their octaves.
constexpr const char* namesFromA[] = {"a", "a#", "h", "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#"};

int floorDivide(int value, int divisor) {
  // Rounds down where plain division rounds towards zero: -2 by 12 gives -1, which puts key 55 in
  // "g0".
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

int midiKey(const Key& key, std::int8_t index) {
  return tonicMidiKey(key) + keyPitches(key).at(static_cast<std::size_t>(index));
}

NotatedPitch notatedPitch(const Key& key, std::int8_t index) {
  const int midi = midiKey(key, index);
  const int step = (tonicStep(key) + index) % stepsPerOctave;
  // The nearest alteration of the step's natural pitch: -1, 0 or +1 in every key offered.
  const int alter = (midi - naturalPitchClass[step] + 6) % octaveSemitones - 6;
  // Taking the alteration off first keeps the octave with the letter: key 59 written as C flat
  // gives 60 / 12 - 1 = 4, not 3.
  return {steps[step], alter, floorDivide(midi - alter - naturalPitchClass[step], octaveSemitones) - 1};
}

int staffStep(const NotatedPitch& pitch) {
  int step = 0;
  while (steps[step] != pitch.step) ++step;
  // The alteration plays no part; C4 gives 28 + 0 - 26 = 2.
  return stepsPerOctave * pitch.octave + step - stepsToA3;
}

std::string noteName(const Key& key, std::int8_t index) {
  const int fromA3 = midiKey(key, index) - keyOfA3;
  return namesFromA[(fromA3 % octaveSemitones + octaveSemitones) % octaveSemitones] +
         std::to_string(floorDivide(fromA3, octaveSemitones) + 1);
}

std::string noteNamesText(const std::vector<std::int8_t>& notes, const Key& key) {
  std::string text;
  for (const std::int8_t note : notes) {
    text += noteName(key, note);
    text += ' ';
  }
  return text;
}

std::optional<std::int8_t> noteIndexNamed(std::string_view name, const Key& key) {
  for (std::int8_t index = 0; index < 14; ++index) {
    // The match is exact, including case.
    if (name == noteName(key, index)) return index;
  }
  return std::nullopt;
}

}  // namespace tavrel

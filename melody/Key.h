#pragma once
// The key a melody is written in: its tonic and mode. A melody's note indices are degrees of the
// key over two octaves from the tonic (index 0 the tonic, index 7 its octave), so that the genotype,
// its operators and the features of the melodic evaluator stay the same in every key; only how the
// indices sound and are written depends on the key. The default, A natural minor, is the scale the
// melody has always used.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrel {

enum class Mode { naturalMinor, harmonicMinor, major, dorian, phrygian, lydian, mixolydian };

// Every mode, the default first, and every tonic by its pitch class (0 = c): the choices a window or
// a program offers.
constexpr Mode modes[] = {Mode::naturalMinor, Mode::harmonicMinor, Mode::major,     Mode::dorian,
                          Mode::phrygian,     Mode::lydian,        Mode::mixolydian};
constexpr int pitchClasses = 12;

struct Key {
  int tonic = 9;  // pitch class, 0 = c … 11 = h; 9 = a
  Mode mode = Mode::naturalMinor;
};

bool isDefaultKey(const Key& key);

// "minor", "harmonic", "major", "dorian", "phrygian", "lydian", "mixolydian".
const char* modeName(Mode mode);
std::optional<Mode> modeNamed(const std::string& name);
// "c", "c#", "d", … "h": the names of the notes without their octave.
const char* tonicName(int tonic);
std::optional<int> tonicNamed(const std::string& name);

// Semitones above the tonic of each note index 0..13: in A natural minor, scalePitches.
std::array<std::int8_t, 14> keyPitches(const Key& key);

// The key signature: sharps (positive) or flats (negative), the fewest that write the key (F#
// rather than Gb for the six).
int keySignature(const Key& key);

// The alteration the key signature gives a step.
int signatureAlter(const Key& key, char step);
// The MIDI key of the key's tonic between G3 (55) and F#4 (66), so that the melody sits on and
// around the treble staff; for the default key, A3 (57).
int tonicMidiKey(const Key& key);
// The step (0 = C … 6 = B) of the key's tonic.
int tonicStep(const Key& key);

}  // namespace tavrel

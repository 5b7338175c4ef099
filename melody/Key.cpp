#include "melody/Key.h"

#include <iterator>

namespace tavrel {
namespace {

constexpr int octaveSemitones = 12;
constexpr int degreesPerOctave = 7;
constexpr std::array<std::array<std::int8_t, degreesPerOctave>, std::size(modes)> modeSemitones = {{
    {0, 2, 3, 5, 7, 8, 10},  // natural minor
    {0, 2, 3, 5, 7, 8, 11},  // harmonic minor: the raised seventh leads to the tonic
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 1, 3, 5, 7, 8, 10},  // phrygian
    {0, 2, 4, 6, 7, 9, 11},  // lydian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
}};
constexpr const char* modeNames[] = {"minor",    "harmonic", "major",     "dorian",
                                     "phrygian", "lydian",   "mixolydian"};
// The degree of its relative major scale each mode starts on (the major scale's own 0).
constexpr int degreeInMajor[] = {5, 5, 0, 1, 2, 3, 4};
constexpr const char* tonicNames[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "h"};
constexpr int lowestTonicKey = 55;  // G3

std::size_t modeIndex(Mode mode) { return static_cast<std::size_t>(mode); }

int wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

}  // namespace

bool isDefaultKey(const Key& key) { return key.tonic == 9 && key.mode == Mode::naturalMinor; }

// From the major key of the same signature, counted up to the mode's degree.
int tonicStep(const Key& key) {
  // Majors by fifths from F (-1 flat) to B: the major tonic's step for a signature.
  constexpr int majorStepByFifths[] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
  const int majorStep = majorStepByFifths[wrap(keySignature(key) + 1, degreesPerOctave)];
  return (majorStep + degreeInMajor[modeIndex(key.mode)]) % degreesPerOctave;
}

const char* modeName(Mode mode) { return modeNames[modeIndex(mode)]; }

std::optional<Mode> modeNamed(const std::string& name) {
  for (const Mode mode : modes) {
    if (name == modeName(mode)) return mode;
  }
  return std::nullopt;
}

const char* tonicName(int tonic) { return tonicNames[wrap(tonic, pitchClasses)]; }

std::optional<int> tonicNamed(const std::string& name) {
  for (int tonic = 0; tonic < pitchClasses; ++tonic) {
    if (name == tonicNames[tonic]) return tonic;
  }
  return std::nullopt;
}

std::array<std::int8_t, 14> keyPitches(const Key& key) {
  std::array<std::int8_t, 14> pitches{};
  for (std::size_t index = 0; index < pitches.size(); ++index) {
    pitches[index] = static_cast<std::int8_t>(octaveSemitones * static_cast<int>(index / degreesPerOctave) +
                                              modeSemitones[modeIndex(key.mode)][index % degreesPerOctave]);
  }
  return pitches;
}

int tonicMidiKey(const Key& key) { return lowestTonicKey + wrap(key.tonic - lowestTonicKey, pitchClasses); }

int keySignature(const Key& key) {
  // The relative major's tonic: the mode's degree below this one.
  const int majorTonic =
      wrap(key.tonic - modeSemitones[2][static_cast<std::size_t>(degreeInMajor[modeIndex(key.mode)])],
           pitchClasses);
  const int fifths = wrap(majorTonic * 7, pitchClasses);
  return fifths > 6 ? fifths - pitchClasses : fifths;
}

int signatureAlter(const Key& key, char step) {
  // Sharps come in the order F C G D A E B, flats in the reverse order.
  constexpr char sharpOrder[] = "FCGDAEB";
  const int signature = keySignature(key);
  int position = 0;
  while (sharpOrder[position] != step) ++position;
  if (signature > 0) return position < signature ? 1 : 0;
  return degreesPerOctave - 1 - position < -signature ? -1 : 0;
}

}  // namespace tavrel

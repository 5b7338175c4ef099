#include "melody/Pitch.h"

#include "melody/NoteVector.h"

namespace tavrel {
namespace {

// Index 0 sits on the second ledger line below a treble staff: the A below middle C.
constexpr int lowestKey = 57;
// Steps by pitch class from C; the scale touches only the natural ones.
constexpr char stepOfPitchClass[] = "CCDDEFFGGAAB";

}  // namespace

int midiKey(std::int8_t index) { return lowestKey + scalePitches.at(static_cast<std::size_t>(index)); }

NotatedPitch notatedPitch(std::int8_t index) {
  const int key = midiKey(index);
  return {stepOfPitchClass[key % 12], key / 12 - 1};
}

}  // namespace tavrel

/*
 * Builds a melody's MIDI file in memory and passes the finished bytes to an atomic file write. The
 * descriptive events and the program change all go in at tick 0, ahead of the notes; then a
 * running tick places the start and end of each note. The order of the calls matters, because the
 * track stores each event's distance from the one before.
 */
#include "melody/export/MidiFile.h"

#include "melody/Pitch.h"
#include "melody/export/StandardMidiFile.h"
#include <vendil/xml/atomicfile.h>

namespace tavrel {
namespace {

constexpr std::uint8_t channel = 0;
constexpr std::uint8_t noteOn = 0x90;
constexpr std::uint8_t noteOff = 0x80;
constexpr std::uint8_t programChange = 0xC0;
constexpr int microsecondsPerMinute = 60000000;

std::string fileBytes(const Score& score) {
  StandardMidiFile file(ticksPerQuarter);
  file.addText(0, StandardMidiFile::trackNameEvent, midiTrackName);
  file.addText(0, StandardMidiFile::textEvent, describeRun(score));
  // 4/4: numerator, denominator as a power of two, MIDI clocks per click, 32nds per quarter.
  file.addMeta(0, StandardMidiFile::timeSignatureEvent, {4, 2, 24, 8});
  // Microseconds per quarter, with the fraction dropped: 120 gives 500000, stored as the bytes 07
  // A1 20. Tempos from 20 to 300 give 3000000 down to 200000, which three bytes hold. The tempo
  // must not be zero.
  const int tempo = microsecondsPerMinute / score.tempo;
  file.addMeta(0, StandardMidiFile::tempoEvent,
               {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                static_cast<std::uint8_t>(tempo)});
  // Only a chosen key is named, so that the files of the default run keep their bytes.
  if (!isDefaultKey(score.run.key)) {
    const bool minor = score.run.key.mode == Mode::naturalMinor || score.run.key.mode == Mode::harmonicMinor;
    // A negative count of flats is stored as its two's complement byte, so -1 becomes FF.
    file.addMeta(
        0, StandardMidiFile::keySignatureEvent,
        {static_cast<std::uint8_t>(keySignature(score.run.key)), minor ? std::uint8_t{1} : std::uint8_t{0}});
  }
  file.addMessage(0, {programChange | channel, static_cast<std::uint8_t>(score.instrument)});
  int tick = 0;
  const std::vector<int> lengths = noteTicks(score);
  for (std::size_t i = 0; i < score.notes.size(); ++i) {
    const auto key = static_cast<std::uint8_t>(midiKey(score.run.key, score.notes[i]));
    file.addMessage(tick, {noteOn | channel, key, noteVelocity});
    // The next note starts at the tick where this one ends. Its note-on is added after this
    // note-off, so a repeated pitch is released before it is struck again.
    tick += lengths[i];
    file.addMessage(tick, {noteOff | channel, key, 0});
  }
  return file.bytes();
}

}  // namespace

const char* const midiTrackName = "Tavrel";

bool writeMidiFile(const std::string& path, const Score& score, std::string* reason) {
  return vendil::writeFileAtomically(path, fileBytes(score), reason);
}

}  // namespace tavrel

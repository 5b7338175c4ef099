#pragma once
// A Standard MIDI File of one track, built in memory: events are added in time order and the file's
// bytes are made at once, so that nothing outside this code decides what a file holds or whether a
// write can end the program.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavrel {

class StandardMidiFile {
 public:
  // A format-0 file whose quarter note lasts that many ticks.
  explicit StandardMidiFile(int ticksPerQuarter);

  // A channel message (status byte and its data) at the tick, which must not lie before the last one.
  void addMessage(int tick, std::initializer_list<std::uint8_t> bytes);
  // A meta event of that type with its data at the tick.
  void addMeta(int tick, std::uint8_t type, const std::vector<std::uint8_t>& data);
  void addText(int tick, std::uint8_t type, const std::string& text);

  // The whole file: the header chunk and the track chunk, closed by the end-of-track event at the
  // last event's tick.
  std::string bytes() const;

  static constexpr std::uint8_t textEvent = 0x01;
  static constexpr std::uint8_t trackNameEvent = 0x03;
  static constexpr std::uint8_t tempoEvent = 0x51;
  static constexpr std::uint8_t timeSignatureEvent = 0x58;
  static constexpr std::uint8_t keySignatureEvent = 0x59;  // sharps (or flats, negative), then 1 for minor

 private:
  // Each event carries its full status byte: the file uses no running status.
  void addDelta(int tick);
  void addQuantity(std::uint32_t value);  // a variable-length quantity

  int ticksPerQuarter_;
  int lastTick_ = 0;
  std::string track_;  // the track's events so far
};

}  // namespace tavrel

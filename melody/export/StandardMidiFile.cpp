/*
 * Gathers the events of one track in a byte string, each led by its distance in ticks from the
 * event before, and wraps them in a header and a track chunk on request. Every way of adding an
 * event passes through addDelta, which keeps the last tick.
 */
#include "melody/export/StandardMidiFile.h"

namespace tavrel {
namespace {

constexpr std::uint8_t metaStatus = 0xFF;
constexpr std::uint8_t endOfTrackEvent = 0x2F;

// The highest byte goes first: 480 in two bytes is 01 E0.
void appendBigEndian(std::string& out, std::uint32_t value, int byteCount) {
  for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

void appendChunk(std::string& out, const char* type, const std::string& body) {
  out += type;
  // The size counts the body alone, without the type and the size field.
  appendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
  out += body;
}

}  // namespace

StandardMidiFile::StandardMidiFile(int ticksPerQuarter) : ticksPerQuarter_(ticksPerQuarter) {}

void StandardMidiFile::addQuantity(std::uint32_t value) {
  // Seven bits a byte, the most significant first; every byte but the last has its top bit set.
  std::uint8_t groups[5];
  // Five groups of seven bits cover all 32. 480 splits into 60 and 03, lowest first, and is
  // written as 83 60. The loop runs at least once, so zero still yields one byte.
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) {
    track_ += static_cast<char>(groups[--count] | 0x80);
  }
  track_ += static_cast<char>(groups[0]);
}

void StandardMidiFile::addDelta(int tick) {
  // An earlier tick would turn into a huge unsigned distance, so events must come in time order.
  addQuantity(static_cast<std::uint32_t>(tick - lastTick_));
  lastTick_ = tick;
}

void StandardMidiFile::addMessage(int tick, std::initializer_list<std::uint8_t> bytes) {
  addDelta(tick);
  for (const std::uint8_t byte : bytes) {
    track_ += static_cast<char>(byte);
  }
}

void StandardMidiFile::addMeta(int tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  addDelta(tick);
  track_ += static_cast<char>(metaStatus);
  track_ += static_cast<char>(type);
  addQuantity(static_cast<std::uint32_t>(data.size()));
  track_.append(data.begin(), data.end());
}

void StandardMidiFile::addText(int tick, std::uint8_t type, const std::string& text) {
  addMeta(tick, type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string StandardMidiFile::bytes() const {
  std::string header;
  appendBigEndian(header, 0, 2);  // format 0: a single track
  appendBigEndian(header, 1, 2);
  appendBigEndian(header, static_cast<std::uint32_t>(ticksPerQuarter_), 2);
  // A copy takes the closing event, so that more events can be added later and the bytes made
  // again.
  std::string track = track_;
  track += '\0';  // the end of the track comes with the last event
  track += static_cast<char>(metaStatus);
  track += static_cast<char>(endOfTrackEvent);
  // The closing event has no data, so its length is zero.
  track += '\0';
  std::string file;
  appendChunk(file, "MThd", header);
  appendChunk(file, "MTrk", track);
  return file;
}

}  // namespace tavrel

#include "melody/export/MidiFile.h"

#include <glib.h>
#include <smf.h>

#include <memory>

#include <vendil/xml/atomicfile.h>
#include "melody/Pitch.h"

namespace tavrel {
namespace {

constexpr int metaEvent = 0xFF;
constexpr int textEvent = 0x01;
constexpr int trackNameEvent = 0x03;
constexpr int channel = 0;
constexpr int microsecondsPerMinute = 60000000;

using SmfHandle = std::unique_ptr<smf_t, decltype(&smf_delete)>;

void addMeta(smf_track_t* track, int type, std::initializer_list<int> data) {
  unsigned char bytes[8] = {metaEvent, static_cast<unsigned char>(type),
                            static_cast<unsigned char>(data.size())};
  int length = 3;
  for (int byte : data) bytes[length++] = static_cast<unsigned char>(byte);
  smf_track_add_event_pulses(track, smf_event_new_from_pointer(bytes, length), 0);
}

SmfHandle buildSequence(const Score& score) {
  SmfHandle smf(smf_new(), smf_delete);
  if (smf_set_ppqn(smf.get(), ticksPerQuarter) != 0) return SmfHandle(nullptr, smf_delete);
  smf_track_t* track = smf_track_new();
  smf_add_track(smf.get(), track);
  smf_track_add_event_pulses(track, smf_event_new_textual(trackNameEvent, midiTrackName), 0);
  smf_track_add_event_pulses(track, smf_event_new_textual(textEvent, describeRun(score).c_str()), 0);
  // 4/4: numerator, denominator as a power of two, MIDI clocks per click, 32nds per quarter.
  addMeta(track, 0x58, {4, 2, 24, 8});
  const int tempo = microsecondsPerMinute / score.tempo;
  addMeta(track, 0x51, {(tempo >> 16) & 0xFF, (tempo >> 8) & 0xFF, tempo & 0xFF});
  smf_track_add_event_pulses(track, smf_event_new_from_bytes(0xC0 | channel, score.instrument, -1), 0);
  int tick = 0;
  for (std::int8_t note : score.notes) {
    const int key = midiKey(note);
    smf_track_add_event_pulses(track, smf_event_new_from_bytes(0x90 | channel, key, noteVelocity), tick);
    tick += ticksPerQuarter;
    smf_track_add_event_pulses(track, smf_event_new_from_bytes(0x80 | channel, key, 0), tick);
  }
  return smf;
}

// The library reports a failed write through GLib's log, which would print it; it becomes the
// reason instead.
void keepMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer kept) {
  *static_cast<std::string*>(kept) = message;
}

}  // namespace

const char* const midiTrackName = "Tavrel";

bool writeMidiFile(const std::string& path, const Score& score, std::string* reason) {
  const SmfHandle smf = buildSequence(score);
  if (!smf) {
    if (reason != nullptr) *reason = "the MIDI library refused the sequence";
    return false;
  }
  std::string libraryMessage;
  const GLogFunc previous = g_log_set_default_handler(keepMessage, &libraryMessage);
  const bool written = vendil::writeFileAtomically(
      path, [&smf](const std::string& name) { return smf_save(smf.get(), name.c_str()) == 0; }, reason);
  g_log_set_default_handler(previous, nullptr);
  if (!written && reason != nullptr && !libraryMessage.empty()) *reason = libraryMessage;
  return written;
}

}  // namespace tavrel

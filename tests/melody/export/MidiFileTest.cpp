// The MIDI file read back with the MIDI library.
#include "melody/export/MidiFile.h"

#include <smf.h>

#include <memory>
#include <vector>

#include "melody/export/ExportFixture.h"
#include "melody/Pitch.h"

namespace {

using testsupport::ExportTest;

struct Event {
  int pulses;
  std::vector<unsigned char> bytes;
};

TEST_F(ExportTest, MidiFileHoldsOneTrackOfQuarterNotesWithTempoInstrumentAndTheRun) {
  const std::string file = path("melody.mid");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMidiFile(file, score, &reason)) << reason;

  const std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load(file.c_str()), smf_delete);
  ASSERT_TRUE(smf);
  EXPECT_EQ(smf->number_of_tracks, 1);
  EXPECT_EQ(smf->ppqn, 480);
  const smf_tempo_t* tempo = smf_get_tempo_by_pulses(smf.get(), 0);
  ASSERT_NE(tempo, nullptr);
  EXPECT_EQ(tempo->microseconds_per_quarter_note, 60000000 / 90);
  EXPECT_EQ(tempo->numerator, 4);
  EXPECT_EQ(tempo->denominator, 4);

  std::vector<std::string> texts;
  std::vector<Event> notes;
  int program = -1;
  while (smf_event_t* event = smf_get_next_event(smf.get())) {
    // Text events are meta events 1 to 7; the library counts the other meta events as text too.
    if (smf_event_is_textual(event) && event->midi_buffer[1] <= 7) {
      char* text = smf_event_extract_text(event);
      texts.push_back(std::to_string(event->midi_buffer[1]) + ":" + text);
      free(text);
    } else if ((event->midi_buffer[0] & 0xF0) == 0xC0) {
      program = event->midi_buffer[1];
    } else if ((event->midi_buffer[0] & 0xE0) == 0x80) {
      notes.push_back(
          {event->time_pulses, {event->midi_buffer, event->midi_buffer + event->midi_buffer_length}});
    }
  }
  EXPECT_EQ(program, 40);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "3:Tavrel",
                       "1:Tavrel: seed 7, population 25, generations 12, mutation 0.25, tempo 90, "
                       "instrument 40"}));
  ASSERT_EQ(notes.size(), 32u);
  for (std::size_t k = 0; k < 16; ++k) {
    const auto key = static_cast<unsigned char>(tavrel::midiKey(score.notes[k]));
    const Event& on = notes[2 * k];
    const Event& off = notes[2 * k + 1];
    EXPECT_EQ(on.pulses, static_cast<int>(480 * k)) << k;
    EXPECT_EQ(on.bytes, (std::vector<unsigned char>{0x90, key, 90})) << k;
    EXPECT_EQ(off.pulses, static_cast<int>(480 * (k + 1))) << k;
    EXPECT_EQ(off.bytes[0], 0x80) << k;
    EXPECT_EQ(off.bytes[1], key) << k;
  }
}

}  // namespace

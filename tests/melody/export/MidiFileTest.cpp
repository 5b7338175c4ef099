// The MIDI file read back with the MIDI library.
#include "melody/export/MidiFile.h"

#include <smf.h>

#include <cstdlib>
#include <memory>
#include <utility>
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
    const auto key = static_cast<unsigned char>(tavrel::midiKey(score.run.key, score.notes[k]));
    const Event& on = notes[2 * k];
    const Event& off = notes[2 * k + 1];
    EXPECT_EQ(on.pulses, static_cast<int>(480 * k)) << k;
    EXPECT_EQ(on.bytes, (std::vector<unsigned char>{0x90, key, 90})) << k;
    EXPECT_EQ(off.pulses, static_cast<int>(480 * (k + 1))) << k;
    EXPECT_EQ(off.bytes[0], 0x80) << k;
    EXPECT_EQ(off.bytes[1], key) << k;
  }
}

// Each note-off falls at its note's length: eighths 240 ticks, dotted quarters 720, halves 960; the
// run is named with its rhythm.
TEST_F(ExportTest, MidiFileEndsEachNoteAtItsLength) {
  score.notes = {0, 2, 4, 7, 4, 2, 1, 0};
  score.lengths = {3, 1, 2, 2, 1, 1, 2, 4};
  score.run.rhythm = true;
  const std::string file = path("rhythm.mid");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMidiFile(file, score, &reason)) << reason;

  const std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load(file.c_str()), smf_delete);
  ASSERT_TRUE(smf);
  std::vector<std::pair<int, int>> sounded;  // start and end of each note, in ticks
  std::string described;
  while (smf_event_t* event = smf_get_next_event(smf.get())) {
    if (smf_event_is_textual(event) && event->midi_buffer[1] == 1) {
      char* text = smf_event_extract_text(event);
      described = text;
      free(text);
    } else if ((event->midi_buffer[0] & 0xF0) == 0x90) {
      sounded.push_back({event->time_pulses, -1});
    } else if ((event->midi_buffer[0] & 0xF0) == 0x80) {
      sounded.back().second = event->time_pulses;
    }
  }
  EXPECT_EQ(sounded, (std::vector<std::pair<int, int>>{{0, 720},
                                                       {720, 960},
                                                       {960, 1440},
                                                       {1440, 1920},
                                                       {1920, 2160},
                                                       {2160, 2400},
                                                       {2400, 2880},
                                                       {2880, 3840}}));
  EXPECT_EQ(described.substr(described.size() - 8), ", rhythm");
}

// A chosen key is named by a key-signature event before the first note (sharps or flats, then 1 for
// minor) and sounds from its own tonic; the default key has none (see the kept bytes below).
TEST_F(ExportTest, MidiFileNamesAChosenKeyAndPlaysItsPitches) {
  struct Case {
    tavrel::Key key;
    unsigned char sharps;
    unsigned char minor;
    int firstKey;  // of note index 0
  };
  const Case cases[] = {
      {{11, tavrel::Mode::harmonicMinor}, 2, 1, 59},  // h minor
      {{5, tavrel::Mode::major}, 0xFF, 0, 65},        // F major: one flat
      {{2, tavrel::Mode::dorian}, 0, 0, 62},          // d dorian: no signature
  };
  for (const Case& c : cases) {
    score.run.key = c.key;
    const std::string file = path("keyed.mid");
    ASSERT_TRUE(tavrel::writeMidiFile(file, score, nullptr));
    const std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load(file.c_str()), smf_delete);
    ASSERT_TRUE(smf);
    std::vector<std::vector<unsigned char>> signatures;
    int firstKey = -1;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
      if (event->midi_buffer[0] == 0xFF && event->midi_buffer[1] == 0x59) {
        signatures.emplace_back(event->midi_buffer + 3, event->midi_buffer + event->midi_buffer_length);
      } else if (event->midi_buffer[0] == 0x90 && firstKey < 0) {
        firstKey = event->midi_buffer[1];
      }
    }
    EXPECT_EQ(signatures, (std::vector<std::vector<unsigned char>>{{c.sharps, c.minor}})) << c.key.tonic;
    EXPECT_EQ(firstKey, c.firstKey) << c.key.tonic;
  }
}

// A run named in more than 127 bytes (the largest settings and a style) is written whole; the
// MIDI library refuses such a text, so midicsv reads it back.
TEST_F(ExportTest, MidiFileNamesALongRunWhole) {
  score.run.seed = -2147483647;
  score.run.populationSize = 4294967295u;
  score.run.generations = 4294967295u;
  score.run.mutationProbability = 0.123456;
  score.run.style = tavrel::MelodyStyle::melodic;
  score.tempo = 300;
  score.instrument = 127;
  const std::string description = tavrel::describeRun(score);
  ASSERT_GT(description.size(), 127u);
  const std::string file = path("long.mid");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMidiFile(file, score, &reason)) << reason;
  const std::string csv = path("long.csv");
  ASSERT_EQ(std::system(("midicsv '" + file + "' '" + csv + "'").c_str()), 0);
  EXPECT_NE(contents(csv).find("1, 0, Text_t, \"" + description + "\"\n"), std::string::npos)
      << contents(csv);
}

// The bytes the file has always had for this score (format 0, no running status, the end of the
// track at the last note's end), so that files written before and after agree byte for byte.
TEST_F(ExportTest, MidiFileKeepsItsBytes) {
  const std::string file = path("melody.mid");
  ASSERT_TRUE(tavrel::writeMidiFile(file, score, nullptr));
  const std::string expected =
      "4D546864000000060000000101E04D54726B0000010900FF030654617672656C00FF015554617672656C3A2073656564"
      "20372C20706F70756C6174696F6E2032352C2067656E65726174696F6E732031322C206D75746174696F6E20302E3235"
      "2C2074656D706F2039302C20696E737472756D656E7420343000FF58040402180800FF51030A2C2A00C0280090395A83"
      "6080390000903B5A8360803B0000903C5A8360803C0000903E5A8360803E000090405A83608040000090415A83608041"
      "000090435A83608043000090455A83608045000090475A83608047000090485A836080480000904A5A8360804A000090"
      "4C5A8360804C0000904D5A8360804D0000904F5A8360804F000090405A83608040000090395A836080390000FF2F00";
  std::string hex;
  for (const unsigned char byte : contents(file)) {
    const char digits[] = "0123456789ABCDEF";
    hex += digits[byte >> 4];
    hex += digits[byte & 0xF];
  }
  EXPECT_EQ(hex, expected);
}

}  // namespace

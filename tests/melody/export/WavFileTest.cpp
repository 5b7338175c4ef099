// The rendered audio analysed: its format, its length, and the pitch of every quarter note.
#include "melody/export/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "melody/export/ExportFixture.h"
#include "melody/Pitch.h"

namespace {

using testsupport::ExportTest;

struct Wave {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<double> mono;  // the channels' mean, -1..1
  int peak = 0;              // the largest magnitude of any sample, in steps of 1/32768
};

std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

Wave readWave(const std::string& bytes) {
  Wave wave;
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wave;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = little(bytes, at + 4, 4);
    if (id == "fmt ") {
      wave.channels = static_cast<int>(little(bytes, at + 10, 2));
      wave.rate = static_cast<int>(little(bytes, at + 12, 4));
      wave.bits = static_cast<int>(little(bytes, at + 22, 2));
    } else if (id == "data" && wave.bits == 16 && wave.channels > 0) {
      const std::size_t frameBytes = 2 * static_cast<std::size_t>(wave.channels);
      for (std::size_t frame = at + 8; frame + frameBytes <= at + 8 + size; frame += frameBytes) {
        double sum = 0;
        for (int c = 0; c < wave.channels; ++c) {
          const int sample = static_cast<std::int16_t>(little(bytes, frame + 2 * c, 2));
          sum += sample;
          wave.peak = std::max(wave.peak, std::abs(sample));
        }
        wave.mono.push_back(sum / wave.channels / 32768.0);
      }
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

// The fundamental of a stretch by autocorrelation: the shortest period whose correlation comes
// near the best one (a longer multiple of the period correlates as well, and must not win).
double fundamental(const std::vector<double>& samples, std::size_t begin, std::size_t length, int rate) {
  const int shortest = rate / 1200;
  const int longest = rate / 150;
  std::vector<double> correlation(longest + 2, 0.0);
  for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
    double product = 0, energy = 0;
    for (std::size_t i = begin; i < begin + length; ++i) {
      product += samples[i] * samples[i + lag];
      energy += samples[i] * samples[i];
    }
    correlation[lag] = energy > 0 ? product / energy : 0;
  }
  double best = 0;
  for (int lag = shortest; lag <= longest; ++lag) best = std::max(best, correlation[lag]);
  for (int lag = shortest; lag <= longest; ++lag) {
    const double here = correlation[lag];
    if (here >= 0.8 * best && here >= correlation[lag - 1] && here >= correlation[lag + 1]) {
      // A parabola through the peak and its neighbours places it between samples.
      const double left = correlation[lag - 1], right = correlation[lag + 1];
      const double shift = 0.5 * (left - right) / (left - 2 * here + right);
      return rate / (lag + (std::isfinite(shift) ? shift : 0));
    }
  }
  return 0;
}

TEST_F(ExportTest, WavAudioSoundsEachQuarterNoteAtItsPitchAndEndsAfterTheReleaseTail) {
  const std::string file = path("melody.wav");
  std::string reason;
  ASSERT_TRUE(tavrel::writeWavFile(file, score, &reason)) << reason;
  const Wave wave = readWave(contents(file));
  EXPECT_EQ(wave.channels, 2);
  EXPECT_EQ(wave.rate, 44100);
  ASSERT_EQ(wave.bits, 16);
  const double quarter = 60.0 / score.tempo;
  // Rendering runs in blocks of a few milliseconds, so the end may come a block late.
  EXPECT_NEAR(wave.mono.size() / 44100.0, 16 * quarter + 1.0, 0.01);
  for (std::size_t k = 0; k < score.notes.size(); ++k) {
    // The middle of the note: its attack is over and the previous note has faded.
    const auto begin = static_cast<std::size_t>((k + 0.2) * quarter * wave.rate);
    const auto length = static_cast<std::size_t>(0.4 * quarter * wave.rate);
    ASSERT_LT(begin + length + wave.rate / 100, wave.mono.size());
    const double expected =
        440.0 * std::pow(2.0, (tavrel::midiKey(score.run.key, score.notes[k]) - 69) / 12.0);
    const double heard = fundamental(wave.mono, begin, length, wave.rate);
    EXPECT_NEAR(heard / expected, 1.0, 0.03) << "note " << k << ": " << heard << " Hz, expected " << expected;
  }
}

// With lengths the audio lasts the four bars and each note sounds from its own start: a note after
// a dotted quarter, or in the second half of a half note, is where the lengths put it.
TEST_F(ExportTest, WavAudioSoundsEachNoteForItsLength) {
  score.notes = {0, 4, 7, 2, 9, 4, 0, 7, 2, 4, 0};
  score.lengths = {4, 3, 1, 4, 4, 3, 1, 4, 4, 2, 2};
  score.run.rhythm = true;
  const std::string file = path("rhythm.wav");
  std::string reason;
  ASSERT_TRUE(tavrel::writeWavFile(file, score, &reason)) << reason;
  const Wave wave = readWave(contents(file));
  ASSERT_EQ(wave.bits, 16);
  const double eighth = 30.0 / score.tempo;
  EXPECT_NEAR(wave.mono.size() / 44100.0, 32 * eighth + 1.0, 0.01);
  int start = 0;
  for (std::size_t k = 0; k < score.notes.size(); ++k) {
    // Late in the note, where a shorter note would have given way to the next.
    const double from = (start + score.lengths[k] - 0.7) * eighth;
    const auto begin = static_cast<std::size_t>(from * wave.rate);
    const auto length = static_cast<std::size_t>(0.4 * eighth * wave.rate);
    const double expected =
        440.0 * std::pow(2.0, (tavrel::midiKey(score.run.key, score.notes[k]) - 69) / 12.0);
    const double heard = fundamental(wave.mono, begin, length, wave.rate);
    EXPECT_NEAR(heard / expected, 1.0, 0.03) << "note " << k << ": " << heard << " Hz, expected " << expected;
    start += score.lengths[k];
  }
}

// Loud and soft instruments alike come out at about -1 dBFS, never at full scale.
TEST_F(ExportTest, WavAudioIsNormalisedToAPeakOfAboutOneDecibelBelowFullScale) {
  for (const int instrument : {0, 40, 19, 73}) {
    score.instrument = instrument;
    const std::string file = path("melody.wav");
    std::string reason;
    ASSERT_TRUE(tavrel::writeWavFile(file, score, &reason)) << reason;
    const Wave wave = readWave(contents(file));
    const double peakDecibels = 20 * std::log10(wave.peak / 32768.0);
    EXPECT_NEAR(peakDecibels, -1.0, 0.5) << "instrument " << instrument;
    EXPECT_LT(wave.peak, 32767) << "instrument " << instrument;
  }
}

}  // namespace

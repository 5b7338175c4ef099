#pragma once
// The sound of a melody: a General MIDI synthesizer with the sound font loaded and the melody's
// notes queued on its own sample clock. The WAV file renders it offline, the player to the device.
#include <memory>
#include <string>

#include "melody/export/Score.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_sequencer_t fluid_sequencer_t;

namespace tavrel {

constexpr int sampleRate = 44100;
// How long the last note may ring on after it is released.
constexpr double releaseTailSeconds = 1.0;
// The loudest sample of a normalised melody: about -1 dBFS, so that nothing clips.
constexpr double normalisedPeak = 0.891;

// The General MIDI sound font: $TAVREL_SOUNDFONT when set, else the one Debian's fluid-soundfont-gm
// installs.
std::string soundFontPath();

// Whether the sound font can be read; when not, *reason says what is missing and how to get it.
bool soundFontAvailable(std::string* reason);

// Seconds from the first note to the end of the release tail.
double soundingSeconds(const Score& score);

class Synthesizer {
 public:
  // With settings for a file renderer or an audio driver set by prepare before the synthesizer is made.
  template <typename Prepare>
  explicit Synthesizer(Prepare&& prepare) : settings_(makeSettings()) {
    prepare(settings_.get());
  }
  // Loads the sound font; false with one line saying what is missing and how to get it.
  bool load(std::string* reason);
  // Sets the gain that brings the melody's loudest sample to normalisedPeak: renders it once
  // silently and measures it, then silences the synthesizer again. Call after load, before queue
  // and before any audio driver takes the synthesizer.
  void normalise(const Score& score);
  // Queues the melody on the instrument of the score: from the synthesizer's present time on, or,
  // while an earlier melody is queued, straight after it.
  void queue(const Score& score);
  // Seconds until the queued melodies have sounded (without their release tail).
  double queuedSeconds() const;

  fluid_settings_t* settings() const { return settings_.get(); }
  fluid_synth_t* synth() const { return synth_.get(); }

 private:
  using Settings = std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)>;
  static Settings makeSettings();

  // The library's messages are taken (see lastSynthesizerError) from before the settings are made
  // until after the synthesizer is gone; the log functions set before come back after the last one.
  struct LibraryLog {
    LibraryLog();
    ~LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;
  };

  LibraryLog log_;
  Settings settings_;
  std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth_{nullptr, nullptr};
  std::unique_ptr<fluid_sequencer_t, void (*)(fluid_sequencer_t*)> sequencer_{nullptr, nullptr};
  short destination_ = -1;
  unsigned int endTick_ = 0;  // the tick after the last queued note
};

// The last error the synthesizer's library reported; its messages are kept off the terminal.
std::string lastSynthesizerError();

}  // namespace tavrel

/*
 * Turns a score into timed note events on a FluidSynth synthesizer and finds the gain that suits
 * its loudest sample. The calls run load, normalise, queue: load makes the synthesizer the other
 * two play on, and normalise queues the score itself for a trial render, then drops that sequencer
 * so that the next queue starts on a new clock. Errors reach callers through one text shared by
 * the whole process, and the library's log functions are swapped for as long as at least one
 * Synthesizer lives.
 */
#include "melody/export/Synthesizer.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

#include "melody/Pitch.h"

namespace tavrel {
namespace {

constexpr const char* debianSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int channel = 0;

std::mutex errorLock;
// Hands out a reference to the shared text, so callers hold errorLock for as long as they use it.
std::string& lastError() {
  static std::string text;
  return text;
}

void keepError(int level, const char* message, void*) {
  // Levels grow as severity falls: panics and errors are kept, while warnings, information and
  // debug output are dropped.
  if (level > FLUID_ERR) return;
  const std::lock_guard<std::mutex> hold(errorLock);
  lastError() = message;
}

// The library prints to the terminal by default; while any synthesizer lives its messages are kept
// instead, and the functions a host had set come back when the last synthesizer goes.
constexpr int logLevels[] = {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};
std::mutex logLock;
// Guarded by logLock together with hostLog, which holds the host's functions only while this count
// is above zero.
int logUsers = 0;
fluid_log_function_t hostLog[std::size(logLevels)];

// The final 1 makes the tick absolute on the sequencer's clock rather than relative to now.
void send(fluid_sequencer_t* sequencer, fluid_event_t* event, unsigned int tick) {
  fluid_sequencer_send_at(sequencer, event, tick, 1);
}

}  // namespace

std::string soundFontPath() {
  const char* chosen = std::getenv("TAVREL_SOUNDFONT");
  // A variable set to empty text counts as unset.
  return chosen != nullptr && *chosen != '\0' ? chosen : debianSoundFont;
}

double soundingSeconds(const Score& score) {
  int ticks = 0;
  for (const int length : noteTicks(score)) ticks += length;
  // The cast keeps fractions of a quarter. Four quarters at tempo 120 give 4 * 60 / 120 = 2 s, and
  // 3 s with the tail.
  const double quarters = static_cast<double>(ticks) / ticksPerQuarter;
  return quarters * 60.0 / score.tempo + releaseTailSeconds;
}

Synthesizer::LibraryLog::LibraryLog() {
  const std::lock_guard<std::mutex> hold(logLock);
  // Only the first user swaps the functions; a second swap would save keepError as if it were the
  // host's.
  if (logUsers++ > 0) return;
  for (std::size_t k = 0; k < std::size(logLevels); ++k) {
    hostLog[k] = fluid_set_log_function(logLevels[k], keepError, nullptr);
  }
}

Synthesizer::LibraryLog::~LibraryLog() {
  const std::lock_guard<std::mutex> hold(logLock);
  if (--logUsers > 0) return;
  // The library gives back the function but not its data, so a host's function gets none.
  for (std::size_t k = 0; k < std::size(logLevels); ++k) fluid_set_log_function(logLevels[k], hostLog[k], nullptr);
}

Synthesizer::Settings Synthesizer::makeSettings() {
  Settings settings(new_fluid_settings(), delete_fluid_settings);
  fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
  return settings;
}

std::string lastSynthesizerError() {
  const std::lock_guard<std::mutex> hold(errorLock);
  // The copy is made while the lock is held, so another thread's error cannot change the text
  // during it.
  return lastError();
}

bool soundFontAvailable(std::string* reason) {
  const std::string soundFont = soundFontPath();
  if (::access(soundFont.c_str(), R_OK) == 0) return true;
  *reason = "no sound font at " + soundFont +
            " (install the Debian package fluid-soundfont-gm, or set TAVREL_SOUNDFONT to a .sf2 file)";
  return false;
}

bool Synthesizer::load(std::string* reason) {
  if (!soundFontAvailable(reason)) return false;
  const std::string soundFont = soundFontPath();
  // The deleter is assigned along with the pointer, because the member starts with a null one.
  synth_ = {new_fluid_synth(settings_.get()), delete_fluid_synth};
  if (!synth_ || fluid_synth_sfload(synth_.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
    *reason = "cannot load the sound font " + soundFont + ": " + lastSynthesizerError();
    return false;
  }
  return true;
}

void Synthesizer::normalise(const Score& score) {
  queue(score);
  constexpr int block = 512;
  std::vector<float> left(block), right(block);
  const double frames = soundingSeconds(score) * sampleRate;
  float peak = 0.0f;
  // Whole blocks are rendered, so the last may run past the end: 3 s are 132300 frames, which take
  // 259 blocks. Rendering also moves the sequencer's clock, which is what makes the queued notes
  // sound.
  for (double rendered = 0; rendered < frames; rendered += block) {
    fluid_synth_write_float(synth_.get(), block, left.data(), 0, 1, right.data(), 0, 1);
    for (int i = 0; i < block; ++i) {
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
  }
  // Silence, an empty reverb and a fresh clock, as if nothing had sounded.
  sequencer_.reset();
  fluid_synth_system_reset(synth_.get());
  // A silent render leaves the gain alone and avoids a division by zero. Otherwise the gain scales
  // in proportion: a peak of 0.45 at gain 0.2 leads to 0.2 * 0.891 / 0.45 = 0.396.
  if (peak > 0.0f) {
    fluid_synth_set_gain(synth_.get(),
                         static_cast<float>(fluid_synth_get_gain(synth_.get()) * normalisedPeak / peak));
  }
}

void Synthesizer::queue(const Score& score) {
  if (!sequencer_) {
    // Events before the synthesizer is registered would go nowhere, so the clock starts here.
    sequencer_ = {new_fluid_sequencer2(0), delete_fluid_sequencer};
    destination_ = fluid_sequencer_register_fluidsynth(sequencer_.get(), synth_.get());
    // One tick per MIDI tick: a quarter note lasts exactly ticksPerQuarter at any tempo.
    fluid_sequencer_set_time_scale(sequencer_.get(), score.tempo * ticksPerQuarter / 60.0);
    fluid_synth_program_change(synth_.get(), channel, score.instrument);
    endTick_ = 0;
  }
  const std::unique_ptr<fluid_event_t, void (*)(fluid_event_t*)> event(new_fluid_event(), delete_fluid_event);
  fluid_event_set_source(event.get(), -1);
  fluid_event_set_dest(event.get(), destination_);
  // With the clock at 500 and the last melody ending at 800 the new one starts at 800; with the
  // clock at 900 it starts at once, not in the past.
  unsigned int tick = std::max(fluid_sequencer_get_tick(sequencer_.get()), endTick_);
  const std::vector<int> lengths = noteTicks(score);
  for (std::size_t i = 0; i < score.notes.size(); ++i) {
    const int key = midiKey(score.run.key, score.notes[i]);
    fluid_event_noteon(event.get(), channel, static_cast<short>(key), noteVelocity);
    send(sequencer_.get(), event.get(), tick);
    tick += static_cast<unsigned int>(lengths[i]);
    // The same event object is refilled for the release, which falls on the tick where the next
    // note starts, so no gap lies between notes.
    fluid_event_noteoff(event.get(), channel, static_cast<short>(key));
    send(sequencer_.get(), event.get(), tick);
  }
  endTick_ = tick;
}

double Synthesizer::queuedSeconds() const {
  if (!sequencer_) return 0.0;
  const unsigned int now = fluid_sequencer_get_tick(sequencer_.get());
  // The comparison comes first because the ticks are unsigned: once the clock has passed endTick_,
  // the difference would wrap to a huge number.
  return endTick_ > now ? (endTick_ - now) / fluid_sequencer_get_time_scale(sequencer_.get()) : 0.0;
}

}  // namespace tavrel

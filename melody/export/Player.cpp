#include "melody/export/Player.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <mutex>
#include <thread>

#include "melody/export/Synthesizer.h"

namespace tavrel {
namespace {

void deleteDriver(void* driver) { delete_fluid_audio_driver(static_cast<fluid_audio_driver_t*>(driver)); }

// ALSA prints several lines of its own when it finds no card; the player's one line says it instead.
// Its messages are dropped while any player's driver lives, and the handler set before comes back
// after the last.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::mutex alsaLock;
int alsaUsers = 0;
snd_lib_error_handler_t hostAlsaHandler = nullptr;

void quietenAlsa() {
  const std::lock_guard<std::mutex> hold(alsaLock);
  if (alsaUsers++ == 0) {
    hostAlsaHandler = snd_lib_error;
    snd_lib_error_set_handler(ignoreAlsaError);
  }
}

void restoreAlsa() {
  const std::lock_guard<std::mutex> hold(alsaLock);
  if (--alsaUsers == 0) snd_lib_error_set_handler(hostAlsaHandler);
}

}  // namespace

Player::Player() : driver(nullptr, deleteDriver) {}

Player::~Player() { stop(); }

bool Player::start(const Score& score, std::string* reason) {
  stop();
  auto fresh = std::make_unique<Synthesizer>([](fluid_settings_t*) {});
  if (!fresh->load(reason)) return false;
  fresh->normalise(score);
  quietenAlsa();
  alsaQuiet = true;
  driver.reset(new_fluid_audio_driver(fresh->settings(), fresh->synth()));
  if (!driver) {
    stop();
    *reason = "no audio device to play on (" + lastSynthesizerError() +
              "); check that a sound server or an ALSA device is available";
    return false;
  }
  fresh->queue(score);
  synthesizer = std::move(fresh);
  ends = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(soundingSeconds(score)));
  return true;
}

bool Player::repeat(const Score& score) {
  if (!playing()) return false;
  synthesizer->queue(score);
  ends = std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(synthesizer->queuedSeconds() + releaseTailSeconds));
  return true;
}

double Player::queuedSeconds() const { return playing() ? synthesizer->queuedSeconds() : 0.0; }

void Player::stop() {
  // The driver calls into the synthesizer from its own thread, so it goes first.
  driver.reset();
  synthesizer.reset();
  if (alsaQuiet) restoreAlsa();
  alsaQuiet = false;
}

bool Player::playing() const { return driver && std::chrono::steady_clock::now() < ends; }

void Player::wait() const {
  if (driver) std::this_thread::sleep_until(ends);
}

}  // namespace tavrel

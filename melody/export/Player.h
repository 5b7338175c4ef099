#pragma once
// Live playback of a melody on the sound device, while the caller goes on with its work.
#include <chrono>
#include <memory>
#include <string>

#include "melody/export/Score.h"

namespace tavrel {

class Synthesizer;

class Player {
 public:
  Player();
  ~Player();  // stops the sound
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Stops what is playing and starts the melody; false with one line saying what is missing (the
  // sound font, an audio device) and how to get it.
  // The melody is normalised (see Synthesizer::normalise).
  bool start(const Score& score, std::string* reason);
  // Queues the melody once more, straight after what is queued, while the player plays: a loop that
  // calls it before the last round ends sounds without a gap. False when nothing plays.
  bool repeat(const Score& score);
  // Seconds until the queued notes have sounded (without the release tail); 0 when nothing plays.
  double queuedSeconds() const;
  void stop();
  // Whether the melody or its release tail is still sounding.
  bool playing() const;
  // Waits until the melody and its tail have sounded.
  void wait() const;

 private:
  std::unique_ptr<Synthesizer> synthesizer;
  std::unique_ptr<void, void (*)(void*)> driver;
  std::chrono::steady_clock::time_point ends;
  bool alsaQuiet = false;  // whether this player holds the sound system's messages back
};

}  // namespace tavrel

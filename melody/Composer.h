#pragma once
// One melody run, from a fresh evolution context to the best melody: shared by the desktop
// program's run command and the headless composer.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/framework/GenerationReport.h>
#include "melody/MelodyStyle.h"

namespace tavrel {

struct Melody {
  std::vector<std::int8_t> notes;
  double fitness = 0.0;
  std::vector<std::int8_t> lengths{};  // in eighths, one per note; empty: every note a quarter
};

// The random source of a run: the simple generator, whose draws have 15 bits (the default), or a
// 64-bit one for populations beyond their reach.
enum class Generator { simple, wide };

// The most members the simple generator's 15-bit draws reach: in a larger population the members
// beyond it are never drawn as parents, and never evolve.
constexpr std::uint32_t simpleGeneratorReach = 32768;

struct ComposeSettings {
  std::uint32_t populationSize = 30;
  std::uint32_t generations = 30;
  double mutationProbability = 0.3;
  std::int32_t seed = 0;          // 0: the context seeds itself from the clock (see freshSeed)
  std::ostream* trace = nullptr;  // where the run's trace goes; null suppresses it
  // Called on the run's thread after the initial evaluation and after every generation; false
  // ends the run after that generation. Empty: the run goes to its last generation unwatched.
  std::function<bool(const vendil::GenerationReport&)> watch;
  MelodyStyle style = MelodyStyle::intervals;  // how melodies are scored; published as melodyStyleKey
  Key key;  // the tonic and mode the note indices are degrees of (default A natural minor)
  Generator generator = Generator::simple;
  // Put in the place of member 0 of the initial population once the population has been drawn, so
  // that every draw of the run stays where it was. Empty: the population is all drawn.
  std::vector<std::int8_t> startMelody;
  // Called on the run's thread, just before watch, with the best melody of the population so far.
  // Empty: not called.
  std::function<void(const Melody&)> watchBest;
  bool rhythm = false;  // melodies carry note lengths filling four bars (RhythmicMelody)
};

// The number of notes of every melody composed without rhythm.
constexpr std::uint32_t melodyLength = 16;

// Runs the evolution with the settings; the hall of fame's melody, or none when the run failed.
std::optional<Melody> compose(const ComposeSettings& settings);

// The context compose() runs, initialised with the settings and not yet run (for measurements that
// need the population before its first generation). Check populationSize is at least 1 first.
vendil::StateP prepareComposition(const ComposeSettings& settings);

// Whether the population is larger than the run's generator reaches.
bool beyondGeneratorReach(const ComposeSettings& settings);

// A seed for a run that was given none, from the system's entropy source: two runs started in the
// same second differ, and the seed, once shown, composes the same melody again. Never 0.
std::int32_t freshSeed();

// Whether a population of that many melodies (with lengths when rhythm) fits in the memory this
// process may use, by the estimate the context makes before it builds a population.
bool populationFitsInMemory(std::uint64_t populationSize, bool rhythm = false);

}  // namespace tavrel

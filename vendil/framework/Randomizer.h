#pragma once
/// @file
/// The random-number source of a run, and the process-wide generator behind it.
#include <cstdint>
#include <random>
#include <string>

#include <vendil/framework/Forward.h>

namespace vendil {

/// The random-number source of a run.
class Randomizer {
 public:
  virtual ~Randomizer() = default;
  /// An integer from low to high, both ends included (low when the range is empty).
  virtual std::int32_t drawInteger(std::int32_t low, std::int32_t high) = 0;
  /// A real from 0.0 to 1.0, both ends included.
  virtual double drawUnit() = 0;
  /// Declares the source's parameters; the base declares none.
  virtual void declareParameters(const StateP& state);
};

/// The source over the process-wide generator.
class SimpleRandomizer : public Randomizer {
 public:
  /// Seeds the process-wide generator; seed 0 takes the calendar clock's seconds.
  explicit SimpleRandomizer(std::int32_t seed);
  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override;
  double drawUnit() override;
  /// Declares "randomizer.seed", which reseeds the generator when not 0.
  void declareParameters(const StateP& state) override;
};

/// std::mt19937_64, for populations and binary codes beyond the 15 bits of the simple generator's
/// draws. While it lives it is its thread's generator: the raw draws come from it too.
class Mt64Randomizer : public Randomizer {
 public:
  /// Seed 0 takes the calendar clock's seconds.
  explicit Mt64Randomizer(std::uint32_t seed);
  ~Mt64Randomizer() override;
  Mt64Randomizer(const Mt64Randomizer&) = delete;
  Mt64Randomizer& operator=(const Mt64Randomizer&) = delete;
  /// The top 32 bits of one draw scaled to the range: unbiased to within width / 2^32.
  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override;
  /// 53 bits of one draw.
  double drawUnit() override;

 private:
  std::mt19937_64 engine_;
};

/// The process-wide (per-thread) generator: a 32-bit linear congruential generator whose draws are
/// 15-bit integers, 0 to rawDrawMax; the top 15 bits of a draw while an Mt64Randomizer lives. Some
/// genotypes take raw draws from it directly.
void seedGenerator(std::uint32_t seed);
/// The next raw draw of the process-wide generator, 0 to rawDrawMax.
std::int32_t drawRaw();
/// A raw draw as a fraction from 0 up to 1: drawRaw() / rawDrawCount from the simple generator, 53 bits
/// from a living Mt64Randomizer.
double drawRawFraction();
/// The generator's state, which seedGenerator restores: a run saved and resumed draws on as if it
/// had never stopped.
std::uint32_t generatorState();
/// The thread's generator as text: the simple generator's state, or the mt64 engine's while one
/// lives ("mt64 " and the engine's numbers). A checkpoint carries it.
std::string generatorStateText();
/// Restores a state that generatorStateText gave, into a generator of the same kind; false, with
/// nothing changed, for any other text.
bool restoreGeneratorState(const std::string& text);
/// The largest raw draw.
constexpr std::int32_t rawDrawMax = 32767;
/// How many raw draws there are; a raw draw over this count lies in [0, 1).
constexpr double rawDrawCount = rawDrawMax + 1.0;

}  // namespace vendil

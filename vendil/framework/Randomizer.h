#pragma once
/// @file
/// The random-number source of a run. Every source keeps its own state: two runs never share a
/// sequence, whichever threads they are prepared and run on.
#include <cstdint>
#include <random>
#include <string>

#include <vendil/framework/Forward.h>

namespace vendil {

/// The largest raw draw.
constexpr std::int32_t rawDrawMax = 32767;
/// How many raw draws there are; a raw draw over this count lies in [0, 1).
constexpr double rawDrawCount = rawDrawMax + 1.0;

/// The random-number source of a run.
class Randomizer {
 public:
  virtual ~Randomizer() = default;
  /// An integer from low to high, both ends included (low when the range is empty).
  virtual std::int32_t drawInteger(std::int32_t low, std::int32_t high) = 0;
  /// A real from 0.0 to 1.0, both ends included.
  virtual double drawUnit() = 0;
  /// A raw draw, 0 to rawDrawMax, as some genotypes take it; by default drawInteger(0, rawDrawMax).
  virtual std::int32_t drawRaw();
  /// A raw draw as a fraction from 0 up to 1; by default drawRaw() / rawDrawCount.
  virtual double drawRawFraction();
  /// The source's state as text, which a checkpoint carries; empty for a source that cannot save it.
  virtual std::string stateText() const;
  /// Restores a state that stateText gave; false, with nothing changed, for any other text.
  virtual bool restoreState(const std::string& text);
  /// Declares the source's parameters; the base declares none.
  virtual void declareParameters(const StateP& state);
};

/// A 32-bit linear congruential generator whose draws are 15-bit integers, 0 to rawDrawMax.
class SimpleRandomizer : public Randomizer {
 public:
  /// Seed 0 takes the calendar clock's seconds.
  explicit SimpleRandomizer(std::int32_t seed);
  /// Sets the generator's state as it is (0 included): the sequence starts over from it.
  void seed(std::uint32_t state) { state_ = state; }
  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override;
  double drawUnit() override;
  std::int32_t drawRaw() override;
  /// The state as a decimal number.
  std::string stateText() const override;
  bool restoreState(const std::string& text) override;
  /// Declares "randomizer.seed", which reseeds the generator when not 0, and "randomizer.kind".
  void declareParameters(const StateP& state) override;

 private:
  // One step of the generator, in the header so that every kind of draw has it inline.
  std::int32_t step() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::int32_t>((state_ >> 16) & static_cast<std::uint32_t>(rawDrawMax));
  }

  std::uint32_t state_;
};

/// std::mt19937_64, for populations and binary codes beyond the 15 bits of the simple generator's
/// draws. Its raw draws are the top 15 bits of a draw; its raw fractions 53 bits.
class Mt64Randomizer : public Randomizer {
 public:
  /// Seed 0 takes the calendar clock's seconds.
  explicit Mt64Randomizer(std::uint32_t seed);
  /// The top 32 bits of one draw scaled to the range: unbiased to within width / 2^32.
  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override;
  /// 53 bits of one draw.
  double drawUnit() override;
  std::int32_t drawRaw() override;
  double drawRawFraction() override;
  /// "mt64 " and the engine's numbers.
  std::string stateText() const override;
  bool restoreState(const std::string& text) override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace vendil

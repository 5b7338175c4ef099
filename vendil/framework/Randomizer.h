#pragma once
// The random-number source of a run, and the process-wide generator behind it.
#include <cstdint>

#include <vendil/framework/Forward.h>

namespace vendil {

class Randomizer {
 public:
  virtual ~Randomizer() = default;
  // An integer from low to high, both ends included (low when the range is empty).
  virtual std::int32_t drawInteger(std::int32_t low, std::int32_t high) = 0;
  // A real from 0.0 to 1.0, both ends included.
  virtual double drawUnit() = 0;
  virtual void declareParameters(const StateP& state);
};

class SimpleRandomizer : public Randomizer {
 public:
  // Seeds the process-wide generator; seed 0 takes the calendar clock's seconds.
  explicit SimpleRandomizer(std::int32_t seed);
  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override;
  double drawUnit() override;
  void declareParameters(const StateP& state) override;
};

// The process-wide (per-thread) generator: a 32-bit linear congruential generator whose draws are
// 15-bit integers, 0 to 32767. Some genotypes take raw draws from it directly.
void seedGenerator(std::uint32_t seed);
std::int32_t drawRaw();
// The generator's state, which seedGenerator restores: a run saved and resumed draws on as if it
// had never stopped.
std::uint32_t generatorState();
constexpr std::int32_t rawDrawMax = 32767;

}  // namespace vendil

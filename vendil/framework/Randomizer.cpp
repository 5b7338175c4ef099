#include <vendil/framework/Randomizer.h>

#include <ctime>
#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

namespace vendil {

namespace {
// One generator per thread, shared by every randomizer and every raw draw on that thread.
thread_local std::uint32_t generator = 1;
}  // namespace

void seedGenerator(std::uint32_t seed) { generator = seed; }

std::uint32_t generatorState() { return generator; }

std::int32_t drawRaw() {
  generator = generator * 214013u + 2531011u;
  return static_cast<std::int32_t>((generator >> 16) & 32767u);
}

void Randomizer::declareParameters(const StateP&) {}

SimpleRandomizer::SimpleRandomizer(std::int32_t seed) {
  const std::uint32_t chosen = seed != 0 ? static_cast<std::uint32_t>(seed)
                                         : static_cast<std::uint32_t>(std::time(nullptr));
  seedGenerator(chosen);
}

std::int32_t SimpleRandomizer::drawInteger(std::int32_t low, std::int32_t high) {
  const double draw = drawRaw();
  // The width is computed in 32 bits and wraps for the widest ranges; going through unsigned
  // arithmetic keeps the wrap defined.
  const auto width = static_cast<std::int32_t>(static_cast<std::uint32_t>(high) -
                                               static_cast<std::uint32_t>(low) + 1u);
  const auto offset = static_cast<std::int64_t>(draw / 32768.0 * width);
  return static_cast<std::int32_t>(low + offset);
}

double SimpleRandomizer::drawUnit() { return drawRaw() / 32767.0; }

void SimpleRandomizer::declareParameters(const StateP& state) {
  state->registry()->declare("randomizer.seed", std::make_shared<std::uint32_t>(0), ParamUnsigned);
}

}  // namespace vendil

/*
 * Implements two random sources behind one interface, a 15-bit generator and a 64-bit engine. The
 * base class builds raw draws on drawInteger, and raw fractions on raw draws, so a source
 * overrides these only where it has its own way. Draws advance the source's state, so the order of
 * calls fixes the sequence; stateText and restoreState let a run resume it.
 */
#include <vendil/framework/Randomizer.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

namespace vendil {

namespace {

constexpr const char* wideMark = "mt64 ";

std::uint32_t seedOrClock(std::uint32_t seed) {
  return seed != 0 ? seed : static_cast<std::uint32_t>(std::time(nullptr));
}

// Reads a whole text into the value; false when anything but the value and white space is there.
template <typename Value>
bool readWhole(const std::string& text, Value& value) {
  std::istringstream numbers(text);
  // Tests for the end, not for success: reading "12" already reaches it, "12 " does after the
  // blank, "12x" does not.
  return static_cast<bool>(numbers >> value) && (numbers >> std::ws).eof();
}

}  // namespace

std::int32_t Randomizer::drawRaw() { return drawInteger(0, rawDrawMax); }

double Randomizer::drawRawFraction() { return drawRaw() / rawDrawCount; }

std::string Randomizer::stateText() const { return ""; }

bool Randomizer::restoreState(const std::string& text) { return text.empty(); }

void Randomizer::declareParameters(const StateP&) {}

SimpleRandomizer::SimpleRandomizer(std::int32_t seed) : state_(seedOrClock(static_cast<std::uint32_t>(seed))) {}

std::int32_t SimpleRandomizer::drawRaw() { return step(); }

std::int32_t SimpleRandomizer::drawInteger(std::int32_t low, std::int32_t high) {
  const double draw = step();
  // The width is computed in 32 bits and wraps for the widest ranges; going through unsigned
  // arithmetic keeps the wrap defined.
  const auto width =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u);
  // With low 1 and high 6 the width is 6: the largest draw, 32767, gives about 5.9998, cut to 5,
  // so 6 is the highest result.
  const auto offset = static_cast<std::int64_t>(draw / rawDrawCount * width);
  return static_cast<std::int32_t>(low + offset);
}

// Divided by the largest draw, not by the count of draws, so that 1.0 can come up.
double SimpleRandomizer::drawUnit() { return step() / static_cast<double>(rawDrawMax); }

std::string SimpleRandomizer::stateText() const { return std::to_string(state_); }

bool SimpleRandomizer::restoreState(const std::string& text) {
  std::uint32_t state = 0;
  // A minus sign would read as a wrapped unsigned number.
  if (text.empty() || text[0] == '-' || !readWhole(text, state)) {
    return false;
  }
  state_ = state;
  return true;
}

void SimpleRandomizer::declareParameters(const StateP& state) {
  state->registry()->declare("randomizer.seed", std::uint32_t(0));
  state->registry()->declare("randomizer.kind", std::string("simple"));
}

Mt64Randomizer::Mt64Randomizer(std::uint32_t seed) : engine_(seedOrClock(seed)) {}

std::int32_t Mt64Randomizer::drawInteger(std::int32_t low, std::int32_t high) {
  // A range of one value or none takes no draw from the engine.
  if (high <= low) {
    return low;
  }
  const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1u;
  // The width is at most 2^32 and the draw's top half is below it, so the product fits 64 bits. A
  // top half of 2^31 with width 6 gives offset 3.
  const std::uint64_t offset = ((engine_() >> 32) * width) >> 32;
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(offset));
}

double Mt64Randomizer::drawUnit() {
  // Divided by 2^53 - 1, so that both ends can be drawn.
  return static_cast<double>(engine_() >> 11) / 9007199254740991.0;
}

std::int32_t Mt64Randomizer::drawRaw() { return static_cast<std::int32_t>(engine_() >> 49); }

double Mt64Randomizer::drawRawFraction() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

std::string Mt64Randomizer::stateText() const {
  std::ostringstream text;
  text << wideMark << engine_;
  return text.str();
}

bool Mt64Randomizer::restoreState(const std::string& text) {
  // Read into a spare engine, so that a text failing halfway leaves engine_ as it was.
  std::mt19937_64 engine;
  if (text.rfind(wideMark, 0) != 0 || !readWhole(text.substr(std::strlen(wideMark)), engine)) {
    return false;
  }
  engine_ = engine;
  return true;
}

}  // namespace vendil

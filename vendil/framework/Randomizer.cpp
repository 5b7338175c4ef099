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
// One generator per thread, shared by every randomizer and every raw draw on that thread.
thread_local std::uint32_t generator = 1;
// The thread's Mt64Randomizer while one lives; it then takes the raw draws.
thread_local std::mt19937_64* wideGenerator = nullptr;

std::uint32_t seedOrClock(std::uint32_t seed) {
  return seed != 0 ? seed : static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace

void seedGenerator(std::uint32_t seed) { generator = seed; }

std::uint32_t generatorState() { return generator; }

namespace {
constexpr const char* wideMark = "mt64 ";
}  // namespace

std::string generatorStateText() {
  if (wideGenerator == nullptr) {
    return std::to_string(generator);
  }
  std::ostringstream text;
  text << wideMark << *wideGenerator;
  return text.str();
}

bool restoreGeneratorState(const std::string& text) {
  const bool wide = text.rfind(wideMark, 0) == 0;
  if (wide != (wideGenerator != nullptr)) {
    return false;
  }
  std::istringstream numbers(text.substr(wide ? std::strlen(wideMark) : 0));
  if (wide) {
    std::mt19937_64 engine;
    if (!(numbers >> engine) || !(numbers >> std::ws).eof()) {
      return false;
    }
    *wideGenerator = engine;
    return true;
  }
  std::uint32_t state = 0;
  if (!(numbers >> state) || !(numbers >> std::ws).eof() || text.empty() || text[0] == '-') {
    return false;
  }
  generator = state;
  return true;
}

std::int32_t drawRaw() {
  if (wideGenerator != nullptr) {
    return static_cast<std::int32_t>((*wideGenerator)() >> 49);
  }
  generator = generator * 214013u + 2531011u;
  return static_cast<std::int32_t>((generator >> 16) & static_cast<std::uint32_t>(rawDrawMax));
}

double drawRawFraction() {
  if (wideGenerator != nullptr) {
    return static_cast<double>((*wideGenerator)() >> 11) * 0x1p-53;
  }
  return drawRaw() / rawDrawCount;
}

void Randomizer::declareParameters(const StateP&) {}

SimpleRandomizer::SimpleRandomizer(std::int32_t seed) {
  // The newest randomizer decides the thread's generator.
  wideGenerator = nullptr;
  seedGenerator(seedOrClock(static_cast<std::uint32_t>(seed)));
}

std::int32_t SimpleRandomizer::drawInteger(std::int32_t low, std::int32_t high) {
  const double draw = drawRaw();
  // The width is computed in 32 bits and wraps for the widest ranges; going through unsigned
  // arithmetic keeps the wrap defined.
  const auto width =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u);
  const auto offset = static_cast<std::int64_t>(draw / rawDrawCount * width);
  return static_cast<std::int32_t>(low + offset);
}

double SimpleRandomizer::drawUnit() { return drawRaw() / static_cast<double>(rawDrawMax); }

void SimpleRandomizer::declareParameters(const StateP& state) {
  state->registry()->declare("randomizer.seed", std::uint32_t(0));
  state->registry()->declare("randomizer.kind", std::string("simple"));
}

Mt64Randomizer::Mt64Randomizer(std::uint32_t seed) : engine_(seedOrClock(seed)) { wideGenerator = &engine_; }

Mt64Randomizer::~Mt64Randomizer() {
  if (wideGenerator == &engine_) {
    wideGenerator = nullptr;
  }
}

std::int32_t Mt64Randomizer::drawInteger(std::int32_t low, std::int32_t high) {
  if (high <= low) {
    return low;
  }
  const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1u;
  const std::uint64_t offset = ((engine_() >> 32) * width) >> 32;
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(offset));
}

double Mt64Randomizer::drawUnit() {
  // Divided by 2^53 - 1, so that both ends can be drawn.
  return static_cast<double>(engine_() >> 11) / 9007199254740991.0;
}

}  // namespace vendil

#include <vendil/framework/Randomizer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>

namespace vendil {
namespace {

// The seed after which the next raw draw is exactly the target: the generator's step run backwards
// from a state whose bits 16 to 30 hold the target.
std::uint32_t seedForNextDraw(std::int32_t target) {
  std::uint32_t inverse = 214013u;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) {
    inverse *= 2u - 214013u * inverse;
  }
  const std::uint32_t next = static_cast<std::uint32_t>(target) << 16;
  return (next - 2531011u) * inverse;
}

// A randomizer starting over from the state, whose next raw draw is then known.
SimpleRandomizer from(std::uint32_t state) {
  SimpleRandomizer randomizer(1);
  randomizer.seed(state);
  return randomizer;
}

TEST(SimpleRandomizer, SeedOneDrawsTheKnownSequence) {
  SimpleRandomizer randomizer(1);
  EXPECT_EQ(randomizer.drawRaw(), 41);
  EXPECT_EQ(randomizer.drawRaw(), 18467);
  EXPECT_EQ(randomizer.drawRaw(), 6334);
  EXPECT_EQ(randomizer.drawRawFraction(), 26500 / 32768.0);

  SimpleRandomizer again(1);
  EXPECT_EQ(again.drawInteger(0, rawDrawMax), 41);
  EXPECT_EQ(again.drawInteger(0, rawDrawMax), 18467);
}

TEST(SimpleRandomizer, SeedForNextDrawHelperHitsItsTarget) {
  for (std::int32_t target : {0, 1, 16383, 16384, rawDrawMax}) {
    EXPECT_EQ(from(seedForNextDraw(target)).drawRaw(), target);
  }
}

// Each source keeps its own sequence: draws of another source, on this thread or another, leave it be.
TEST(SimpleRandomizer, EachSourceHasItsOwnSequence) {
  SimpleRandomizer mine(1);
  EXPECT_EQ(mine.drawRaw(), 41);
  SimpleRandomizer beside(7);
  beside.drawRaw();
  std::thread other([&mine] { EXPECT_EQ(mine.drawRaw(), 18467); });
  other.join();
  Mt64Randomizer wide(5);
  wide.drawRaw();
  EXPECT_EQ(mine.drawRaw(), 6334);
}

TEST(SimpleRandomizer, ClockSeedMakesSourcesOfOneSecondDrawAlike) {
  // Both constructions fall within the same second unless the clock ticks between them; retry once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SimpleRandomizer first(0);
    SimpleRandomizer second(0);
    if (first.drawRaw() == second.drawRaw()) {
      return;
    }
  }
  FAIL() << "two clock-seeded randomizers drew differently twice in a row";
}

struct IntegerCase {
  std::int32_t draw;
  std::int32_t low;
  std::int32_t high;
  std::int32_t expected;
};

TEST(SimpleRandomizer, DrawIntegerMapsDrawsOntoTheRange) {
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  const IntegerCase cases[] = {
      {0, 0, 0, 0},
      {rawDrawMax, 0, 0, 0},
      {0, 0, 1, 0},
      {16383, 0, 1, 0},
      {16384, 0, 1, 1},
      {rawDrawMax, 0, 1, 1},
      {0, 5, 4, 5},
      {rawDrawMax, 5, 4, 5},
      {rawDrawMax, -3, 3, 3},
      {0, -3, 3, -3},
      {16384, 10, 19, 15},
      {rawDrawMax, 0, 99, 99},
      {rawDrawMax, min, max, min},  // the width wraps to 0 in 32 bits: the low end
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(from(seedForNextDraw(c.draw)).drawInteger(c.low, c.high), c.expected)
        << "draw " << c.draw << " range " << c.low << ".." << c.high;
  }
}

TEST(SimpleRandomizer, DrawIntegerCoversSmallRangesEvenly) {
  int counts[3] = {0, 0, 0};
  for (std::int32_t draw = 0; draw <= rawDrawMax; ++draw) {
    ++counts[from(seedForNextDraw(draw)).drawInteger(0, 2)];
  }
  // 32768 draws over three values: each gets the floor or the ceiling of 32768 / 3.
  for (int count : counts) {
    EXPECT_TRUE(count == 10922 || count == 10923) << count;
  }
}

TEST(SimpleRandomizer, DrawUnitIncludesBothEnds) {
  const std::pair<std::int32_t, double> cases[] = {
      {0, 0.0}, {rawDrawMax, 1.0}, {1, 1.0 / 32767.0}, {16384, 16384.0 / 32767.0}};
  for (const auto& [draw, expected] : cases) {
    EXPECT_EQ(from(seedForNextDraw(draw)).drawUnit(), expected) << "draw " << draw;
  }
}

TEST(Mt64Randomizer, RawDrawsAreTheTopBitsOfItsEngine) {
  Mt64Randomizer randomizer(5);
  std::mt19937_64 twin(5);
  EXPECT_EQ(randomizer.drawRaw(), static_cast<std::int32_t>(twin() >> 49));
  EXPECT_EQ(randomizer.drawRawFraction(), static_cast<double>(twin() >> 11) * 0x1p-53);
}

TEST(Mt64Randomizer, DrawsStayInTheirRangesAndFollowTheSeed) {
  Mt64Randomizer first(9);
  Mt64Randomizer second(9);
  const std::pair<std::int32_t, std::int32_t> ranges[] = {
      {0, 1},
      {-3, 3},
      {0, 99999},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}};
  for (const auto& [low, high] : ranges) {
    for (int i = 0; i < 1000; ++i) {
      const std::int32_t draw = first.drawInteger(low, high);
      EXPECT_EQ(draw, second.drawInteger(low, high));
      EXPECT_TRUE(draw >= low && draw <= high) << draw;
    }
  }
  EXPECT_EQ(first.drawInteger(4, 4), 4);
  for (int i = 0; i < 1000; ++i) {
    const double unit = first.drawUnit();
    EXPECT_TRUE(unit >= 0.0 && unit <= 1.0) << unit;
  }
}

// A checkpoint carries the source's state as text: restored, either kind draws on as if it had
// never stopped, and a text of the other kind or no state at all changes nothing.
TEST(Randomizer, StateTextRestoresEitherKind) {
  SimpleRandomizer simple(5);
  simple.drawRaw();
  const std::string simpleState = simple.stateText();
  const std::int32_t nextSimple = simple.drawRaw();
  Mt64Randomizer wide(9);
  wide.drawUnit();
  const std::string wideState = wide.stateText();
  EXPECT_EQ(wideState.rfind("mt64 ", 0), 0u);
  const double nextWide = wide.drawUnit();
  for (const char* foreign : {simpleState.c_str(), "mt64 1 2 3", "mt64 1", ""}) {
    EXPECT_FALSE(wide.restoreState(foreign)) << foreign;
  }
  ASSERT_TRUE(wide.restoreState(wideState));
  EXPECT_EQ(wide.drawUnit(), nextWide);
  for (const char* foreign : {wideState.c_str(), "mt64 1", "12x", "-1", ""}) {
    EXPECT_FALSE(simple.restoreState(foreign)) << foreign;
  }
  ASSERT_TRUE(simple.restoreState(simpleState));
  EXPECT_EQ(simple.drawRaw(), nextSimple);
}

}  // namespace
}  // namespace vendil

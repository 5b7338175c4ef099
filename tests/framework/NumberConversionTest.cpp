// One rule set for numbers given as text, wherever they come from.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include <vendil/framework/NumberConversion.h>

namespace vendil {
namespace {

TEST(NumberConversion, WholeNumbers) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"30", 30},
      {" \t\n40", 40},
      {"+5", 5},
      {"-12", -12},
      {"007", 7},
      {"4294967296", 4294967296},
      {"9223372036854775807", most},
      // Beyond 64 bits: the nearest end, which every caller's range check refuses.
      {"99999999999999999999", most},
      {"-99999999999999999999", least},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"30x", std::nullopt},
      {"30 ", std::nullopt},
      {"3 0", std::nullopt},
      {"3.0", std::nullopt},
      {"1e3", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"- 5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toWholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberConversion, RealNumbers) {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0.3", 0.3},
      {" 0.3", 0.3},
      {"+.5", 0.5},
      {"-1.25", -1.25},
      {"1", 1.0},
      {"2.", 2.0},
      {"1e-2", 0.01},
      {"1.5E3", 1500.0},
      {"0x1.8p1", 3.0},
      {"inf", infinity},
      {"-Infinity", -infinity},
      // Beyond the range of a double: an infinity; below its smallest: zero.
      {"1e999", infinity},
      {"1e-999", 0.0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"half", std::nullopt},
      {"0,3", std::nullopt},
      {"0.3 ", std::nullopt},
      {"0.3a", std::nullopt},
      {"1e", std::nullopt},
      {"--1", std::nullopt},
      {".", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toRealNumber<double>(c.text), c.value) << '"' << c.text << '"';
  }
  const std::optional<double> notANumber = toRealNumber<double>("nan");
  ASSERT_TRUE(notANumber);
  EXPECT_TRUE(std::isnan(*notANumber));
}

TEST(NumberConversion, ShortRealNumbersAreRoundedOnceFromTheText) {
  // The nearest float to the text, not the nearest float to the nearest double.
  EXPECT_EQ(toRealNumber<float>("1.00000005960464477550"), 1.00000011920928955078125f);
  EXPECT_EQ(toRealNumber<float>("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(toRealNumber<float>("0.5x"), std::nullopt);
}

}  // namespace
}  // namespace vendil

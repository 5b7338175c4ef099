/*
 * Tables of field texts pin down what the two conversions accept, an empty optional standing for
 * refusal. Both allow leading white space and one sign, and refuse a text with anything left after
 * the number.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "gui/FieldConversion.h"

namespace tavrel {
namespace {

TEST(FieldConversionTest, WholeNumbers) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // One step past either 32-bit limit gives no value instead of wrapping round. The lowest value
  // comes from numeric_limits because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {"30", 30},
      {" 40", 40},
      {"\t 7", 7},
      {"+5", 5},
      {"-12", -12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"30x", std::nullopt},
      {"30 ", std::nullopt},
      {"3 0", std::nullopt},
      {"3.0", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"- 5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toWholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(FieldConversionTest, RealNumbers) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // 1e400 is too large for a double and 1e-400 too small; neither may turn into infinity or zero.
  const Case cases[] = {
      {"0.3", 0.3},
      {" 0.3", 0.3},
      {"+.5", 0.5},
      {"-1.25", -1.25},
      {"1", 1.0},
      {"2.", 2.0},
      {"1e-2", 0.01},
      {"1.5E3", 1500.0},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"0,3", std::nullopt},
      {"0.3 ", std::nullopt},
      {"0.3.1", std::nullopt},
      {"abc", std::nullopt},
      {"+-0.3", std::nullopt},
  };
  for (const Case& c : cases) {
    // Compared exactly, so 0.3 must become the same double as the literal.
    EXPECT_EQ(toRealNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tavrel

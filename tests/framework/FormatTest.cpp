#include <vendil/framework/Format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace vendil {
namespace {

std::string printfG(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Whole numbers take a shortcut; every value, on either side of its edges, must still read as "%g".
TEST(FormatNumber, EqualsPrintfG) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           725.0,
                           -10.0,
                           999999.0,
                           -999999.0,
                           1e6,
                           -1e6,
                           999999.5,
                           0.5,
                           -0.25,
                           1e-7,
                           123456.7,
                           2147483648.0,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  for (const double value : values) {
    EXPECT_EQ(formatNumber(value), printfG(value)) << "value " << printfG(value);
  }
  // The numbers below a thousand come from a table: every one of them, and its neighbours beyond.
  for (int whole = -1100; whole <= 1100; ++whole) {
    for (const double value : {static_cast<double>(whole), whole + 0.5}) {
      EXPECT_EQ(formatNumber(value), printfG(value)) << "value " << printfG(value);
    }
  }
}

// Counts below a thousand come from the same table; the rest are converted.
TEST(FormatCount, EqualsToString) {
  std::vector<std::uint64_t> counts = {std::numeric_limits<std::uint64_t>::max(), 4294967296u, 123456789u};
  for (std::uint64_t count = 0; count <= 1100; ++count) counts.push_back(count);
  for (const std::uint64_t count : counts) {
    char buffer[maxCountChars + 1];
    EXPECT_EQ(std::string(buffer, formatCountTo(buffer, count)), std::to_string(count));
  }
}

}  // namespace
}  // namespace vendil

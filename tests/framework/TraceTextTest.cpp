#include <vendil/framework/TraceText.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <vendil/framework/Format.h>

namespace vendil {
namespace {

// A step's text grows its buffer as lines come, keeps every earlier line intact across the growth,
// and starts empty again after clear without losing what the next step writes.
TEST(TraceText, LinesSurviveGrowthAndClear) {
  TraceText text;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const double value = i % 3 == 0 ? i * 0.1 : -i;
    text.append("deme[");
    text.appendNumber(static_cast<std::size_t>(i));
    text.appendLine("]: ", value);
    expected += "deme[" + std::to_string(i) + "]: " + formatNumber(value) + "\n";
  }
  EXPECT_EQ(text.view(), expected);

  text.clear();
  text.appendLine("Nova: ", 1e300);
  std::ostringstream stream;
  text.writeTo(stream);
  EXPECT_EQ(stream.str(), "Nova: 1e+300\n");
}

// Written as the stream's own write would: nothing into a failed stream, and a buffer that takes less
// than the whole text fails the stream.
TEST(TraceText, WritesAsTheStreamsOwnWrite) {
  TraceText text;
  text.appendLine("Nova: ", 7);
  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  text.writeTo(failed);
  EXPECT_EQ(failed.str(), "");

  struct Refusing : std::streambuf {};  // its overflow takes nothing
  Refusing refusing;
  std::ostream refused(&refusing);
  text.writeTo(refused);
  EXPECT_TRUE(refused.bad());
}

}  // namespace
}  // namespace vendil

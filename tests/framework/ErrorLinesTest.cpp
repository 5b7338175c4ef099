#include <vendil/framework/ErrorLines.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vendil {
namespace {

// Lines go on whole; a line told more than three times in a row is counted once the run of it ends
// (another line, the end of a step, another sink), however its text reached the stream.
TEST(ErrorLines, PassesLinesOnAndCountsALineToldOverAndOver) {
  struct Case {
    std::string written;
    std::string told;
  };
  const Case cases[] = {
      {"a\nb\na\n", "a\nb\na\n"},
      {"x\nx\nx\n", "x\nx\nx\n"},
      {"x\nx\nx\nx\nx\ny\n", "x\nx\nx\n(2 more of the line above)\ny\n"},
      {"y\nx\nx\nx\nx\n", "y\nx\nx\nx\n(1 more of the line above)\n"},
      {"unended", "unended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::ostringstream sink;
    ErrorLines lines(sink);
    for (const char character : c.written) {
      lines << character;
    }
    lines.tellRepeats();
    EXPECT_EQ(sink.str(), c.told);
  }
  std::ostringstream first;
  std::ostringstream second;
  ErrorLines lines(first);
  lines << "z\nz\nz\nz\n" << std::flush;
  lines.useSink(second);
  lines << "z" << std::endl;
  EXPECT_EQ(first.str(), "z\nz\nz\n(1 more of the line above)\n");
  EXPECT_EQ(second.str(), "z\n");
  EXPECT_EQ(lines.lines(), 5u);
}

}  // namespace
}  // namespace vendil

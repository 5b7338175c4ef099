#include "programs/BackgroundOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace vendil {
namespace {

// Many small blocks, so that the writer thread and the program take turns many times: the file
// holds every line in order, and a flush in the middle leaves all of it so far on disk.
TEST(BackgroundOutput, WritesEveryBlockInOrder) {
  const testsupport::TempFolder folder;
  const std::string path = folder / "out.txt";
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(descriptor, 0);
  std::string expected;
  {
    BackgroundOutput buffer(descriptor, 64);
    std::ostream stream(&buffer);
    for (int i = 0; i < 5000; ++i) {
      const std::string line = "line " + std::to_string(i) + '\n';
      stream << line;
      expected += line;
      if (i == 2500) {
        stream.flush();
        std::ifstream file(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
      }
    }
    EXPECT_TRUE(stream.good());
  }
  ::close(descriptor);
  std::ifstream file(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
}

// A reader that went away: the failed write, whichever thread made it, fails the stream by the next
// flush at the latest, and nothing hangs.
TEST(BackgroundOutput, AFailedWriteFailsTheStream) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  {
    BackgroundOutput buffer(ends[1], 64);
    std::ostream stream(&buffer);
    for (int i = 0; i < 1000 && stream.good(); ++i) {
      stream << "line " << i << '\n';
    }
    stream.flush();
    EXPECT_FALSE(stream.good());
  }
  ::close(ends[1]);
  std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace vendil

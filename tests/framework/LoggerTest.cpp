/*
 * Checks the logger with settings taken from a context's registry. A record's level is clamped to
 * 1 to 5, the record is listed whatever the threshold, and it is echoed to standard output when
 * its level does not exceed the threshold. Writing as text or XML appends the list to a file and
 * then empties it, so the tests read the file back and look at the list.
 */
#include <vendil/framework/Logger.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

#include "support/Capture.h"
#include "support/TempFile.h"

namespace vendil {
namespace {

using testsupport::Capture;
using testsupport::TempFile;

// A logger initialised from a context whose registry holds the given level and file name.
class LoggerTest : public ::testing::Test {
 protected:
  void initialize(std::uint32_t level, const std::string& fileName = "out.txt") {
    // Declaring comes first, since assigning to an undeclared key only prints a report and stores
    // nothing.
    logger.declareParameters(state);
    state->registry()->assign("log.level", std::uint32_t(level));
    state->registry()->assign("log.filename", std::string(fileName));
    EXPECT_TRUE(logger.initialize(state));
  }

  StateP state = std::make_shared<State>();
  Logger logger;
};

TEST_F(LoggerTest, DeclaresLevelThreeAndOutTxt) {
  logger.declareParameters(state);
  EXPECT_EQ(state->registry()->typeOf("log.level"), ParamUnsigned);
  EXPECT_EQ(state->registry()->get<std::uint32_t>("log.level"), 3u);
  EXPECT_EQ(state->registry()->typeOf("log.filename"), ParamText);
  EXPECT_EQ(state->registry()->get<std::string>("log.filename"), "out.txt");
}

// The clamped level is both stored and printed: 9 is kept as 5 and stays above the threshold of 3,
// while -4 becomes 1 and is echoed.
TEST_F(LoggerTest, EchoesRecordsUpToTheThresholdAndClampsLevels) {
  initialize(3);
  Capture out(std::cout);
  for (int level : {0, 1, 2, 3, 4, 5, 9, -4}) {
    logger.record(level, "level " + std::to_string(level));
  }
  EXPECT_EQ(out.text(), "1 level 0\n1 level 1\n2 level 2\n3 level 3\n1 level -4\n");
  ASSERT_EQ(logger.records().size(), 8u);
  const int stored[] = {1, 1, 2, 3, 4, 5, 5, 1};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(logger.records()[i].level, stored[i]) << "record " << i;
  }
}

// Each context's logger keeps its own settings: initialising one leaves another's threshold be.
TEST_F(LoggerTest, EachLoggerKeepsItsOwnThreshold) {
  initialize(0);
  // Never initialised here, and such a logger does not echo even level 1.
  Logger other;
  Capture out(std::cout);
  other.record(1, "quiet");
  initialize(5);
  other.record(5, "still quiet");
  logger.record(5, "loud");
  EXPECT_EQ(out.text(), "5 loud\n");
}

TEST_F(LoggerTest, WriteTextAppendsAndEmptiesTheList) {
  TempFile file("log.txt", "earlier\n");
  // At threshold 0 nothing is echoed, as the lowest stored level is 1, yet the file gets both
  // records.
  initialize(0, file.path());
  logger.record(2, "first");
  logger.record(4, "second");
  logger.writeText();
  EXPECT_TRUE(logger.records().empty());
  logger.writeText();
  logger.record(1, "third");
  logger.writeText(file.path());
  EXPECT_EQ(file.read(), "earlier\n2 first\n4 second\n1 third\n");
}

TEST_F(LoggerTest, WriteXmlFramesEachWriteAndEscapesTexts) {
  TempFile file("log.xml");
  initialize(0, "not-this-one.txt");
  logger.record(2, "a < b & \"c\"");
  logger.writeXml(file.path());
  // The list is empty by now, but a frame is still written, directly behind the first with no line
  // break.
  logger.writeXml(file.path());
  EXPECT_EQ(file.read(),
            "<log>\n<message logLevel=\"2\">a &lt; b &amp; &quot;c&quot;</message>\n</log>"
            "<log>\n</log>");
}

TEST_F(LoggerTest, UnwritableFileStillEmptiesTheList) {
  initialize(0, "/no-such-folder/log.txt");
  logger.record(1, "lost");
  logger.writeText();
  EXPECT_TRUE(logger.records().empty());
}

}  // namespace
}  // namespace vendil

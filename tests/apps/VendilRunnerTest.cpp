// Runs the built vendil runner on every shipped example, and on bad command lines.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

using testsupport::runProgram;

// A new folder for the run's files: the examples write their milestones into the working directory,
// and tests run side by side.
std::string freshDirectory() {
  std::string pattern = testing::TempDir() + "vendil-runner-XXXXXX";
  return std::string(mkdtemp(pattern.data())) + "/";
}

std::string example(const std::string& name) {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + name + ".xml";
}

class VendilExample : public testing::TestWithParam<const char*> {};

TEST_P(VendilExample, RunsAndReportsTheBestOfTheRun) {
  const std::string directory = freshDirectory();
  const auto outcome = runProgram(VENDIL_RUNNER, {example(GetParam())}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_NE(outcome.out.find("\nBest of run: \n<HallOfFame size=\"1\">"), std::string::npos);
  EXPECT_NE(outcome.out.find("Iznos standardne devijacije: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Examples, VendilExample,
                         testing::Values("onemax", "sphere", "rastrigin", "regression"));

TEST(VendilRunner, OneMaxExampleWritesItsMilestone) {
  const std::string directory = freshDirectory();
  ASSERT_EQ(runProgram(VENDIL_RUNNER, {example("onemax")}, directory).code, 0);
  const std::string milestone = testsupport::fileContents(directory + "onemax-milestone.xml");
  EXPECT_EQ(milestone.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Vendil>\n\t<HallOfFame", 0), 0u);
  EXPECT_NE(milestone.find("<Population size=\"1\">"), std::string::npos);
  std::filesystem::remove_all(directory);
}

TEST(VendilRunner, CommandLineErrorsAreUsageErrors) {
  EXPECT_EQ(runProgram(VENDIL_RUNNER, {}).code, 2);
  EXPECT_EQ(runProgram(VENDIL_RUNNER, {"a.xml", "b.xml"}).code, 2);
  const auto help = runProgram(VENDIL_RUNNER, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("CONFIG.xml"), std::string::npos);
}

TEST(VendilRunner, AConfigurationThatFailsExitsWithOne) {
  const auto missing = runProgram(VENDIL_RUNNER, {"/nonexistent/config.xml"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.errors.find("Error opening file /nonexistent/config.xml\n"), std::string::npos);
  EXPECT_NE(missing.errors.find("Initialization failed (screaming in horror).\n"), std::string::npos);
}

}  // namespace

// Runs the built vendil runner on every shipped example, and on bad command lines.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

using testsupport::runProgram;

std::string example(const std::string& name) {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + name + ".xml";
}

class VendilExample : public testing::TestWithParam<const char*> {};

TEST_P(VendilExample, RunsAndReportsTheBestOfTheRun) {
  const auto outcome = runProgram(VENDIL_RUNNER, {example(GetParam())}, testing::TempDir());
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_NE(outcome.out.find("\nBest of run: \n<HallOfFame size=\"1\">"), std::string::npos);
  EXPECT_NE(outcome.out.find("Iznos standardne devijacije: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Examples, VendilExample,
                         testing::Values("onemax", "sphere", "rastrigin", "regression"));

TEST(VendilRunner, OneMaxExampleWritesItsMilestone) {
  const std::string directory = testing::TempDir();
  std::remove((directory + "onemax-milestone.xml").c_str());
  ASSERT_EQ(runProgram(VENDIL_RUNNER, {example("onemax")}, directory).code, 0);
  const std::string milestone = testsupport::fileContents(directory + "onemax-milestone.xml");
  EXPECT_EQ(milestone.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Vendil>\n\t<HallOfFame", 0), 0u);
  EXPECT_NE(milestone.find("<Population size=\"1\">"), std::string::npos);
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

// Runs the built vendil runner on every shipped example, and on bad command lines.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
                         testing::Values("onemax", "sphere", "rastrigin", "regression", "islands"));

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

// Overrides are checked once the configuration is read: each refusal is one line and exit code 2.
TEST(VendilRunner, RefusedOverridesAreUsageErrors) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--set", "population.sise=20"},
       "vendil: --set \"population.sise=20\": unknown key population.sise; closest declared keys: "
       "population.size, population.demes, migration.size\n"},
      {{"--set", "population.size=-3"},
       "vendil: --set \"population.size=-3\": not a value for population.size (unsigned 32-bit integer)\n"},
      {{"--set", "term.maxgen=4294967296"},
       "vendil: --set \"term.maxgen=4294967296\": not a value for term.maxgen (unsigned 32-bit integer)\n"},
      {{"--set", "mutation.indprob=0.5x"},
       "vendil: --set \"mutation.indprob=0.5x\": not a value for mutation.indprob (64-bit real number)\n"},
      {{"--set", "BitString.size1=8"},
       "vendil: --set \"BitString.size1=8\": unknown key BitString.size1; closest declared keys: "
       "BitString.size, migration.size, population.size\n"},
      {{"--set", "population.size"}, "vendil: --set \"population.size\": expected KEY=VALUE\n"},
      {{"--set", "=5"}, "vendil: --set \"=5\": expected KEY=VALUE\n"},
      {{"--set", "problem="}, "vendil: --set \"problem=\": expected KEY=VALUE\n"},
      {{"--seed", "-1"}, "vendil: --seed \"-1\": not a value for randomizer.seed (unsigned 32-bit integer)\n"},
      // The first refusal is the only message.
      {{"--set", "term.maxgen=x", "--set", "nokey=1"},
       "vendil: --set \"term.maxgen=x\": not a value for term.maxgen (unsigned 32-bit integer)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(example("onemax"));
    const auto outcome = runProgram(VENDIL_RUNNER, arguments);
    EXPECT_EQ(outcome.code, 2) << c.message;
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "") << c.message;
  }
}

// The later of two assignments wins, a genotype's key is known once its section is read, and the
// milestone moves into the output folder, which is created.
TEST(VendilRunner, OverridesReplaceTheFilesValues) {
  const std::string directory = freshDirectory();
  const auto outcome = runProgram(VENDIL_RUNNER,
                                  {"--set", "population.size=7", "--set", "population.size=5",
                                   "--set", "BitString.size=8", "--set", "milestone.filename=m.xml",
                                   "--out-dir", "runs/a", example("onemax")},
                                  directory);
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  const std::string milestone = testsupport::fileContents(directory + "runs/a/m.xml");
  EXPECT_NE(milestone.find("<Deme size=\"5\">"), std::string::npos) << milestone;
  EXPECT_NE(milestone.find("<BitString size=\"8\">"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(directory + "m.xml"));
  std::filesystem::remove_all(directory);
}

TEST(VendilRunner, SeedOptionIsTheSeedKey) {
  const std::string directory = freshDirectory();
  // The example's own seed is 7.
  const auto fromFile = runProgram(VENDIL_RUNNER, {example("onemax")}, directory);
  const auto fromSet = runProgram(VENDIL_RUNNER, {"--set", "randomizer.seed=3", example("onemax")}, directory);
  const auto fromSeed = runProgram(VENDIL_RUNNER, {example("onemax"), "--set", "randomizer.seed=1", "--seed", "3"}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(fromSet.code, 0) << fromSet.errors;
  EXPECT_EQ(fromSeed.out, fromSet.out);
  EXPECT_NE(fromSeed.out, fromFile.out);
}

// Quiet leaves out the trace and nothing else: its output is the end of the full output.
TEST(VendilRunner, QuietPrintsOnlyTheBestOfRunAndTheStatistics) {
  const std::string directory = freshDirectory();
  const auto full = runProgram(VENDIL_RUNNER, {example("regression")}, directory);
  const auto quiet = runProgram(VENDIL_RUNNER, {"--quiet", example("regression")}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(quiet.code, 0) << quiet.errors;
  ASSERT_EQ(quiet.out.rfind("\nBest of run: \n<HallOfFame", 0), 0u) << quiet.out;
  ASSERT_GT(full.out.size(), quiet.out.size());
  EXPECT_EQ(full.out.substr(full.out.size() - quiet.out.size()), quiet.out);
}

TEST(VendilRunner, AnOutputFolderThatCannotBeMadeEndsTheRun) {
  const std::string directory = freshDirectory();
  std::ofstream(directory + "file") << "x";
  const auto outcome = runProgram(VENDIL_RUNNER, {"--out-dir", directory + "file/sub", example("onemax")});
  std::filesystem::remove_all(directory);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors.rfind("vendil: cannot create output folder \"" + directory + "file/sub\": ", 0), 0u)
      << outcome.errors;
  EXPECT_EQ(outcome.out, "");
}

TEST(VendilRunner, AConfigurationThatFailsExitsWithOne) {
  const auto missing = runProgram(VENDIL_RUNNER, {"/nonexistent/config.xml"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.errors.find("Error opening file /nonexistent/config.xml\n"), std::string::npos);
  EXPECT_NE(missing.errors.find("Initialization failed (screaming in horror).\n"), std::string::npos);
}

}  // namespace

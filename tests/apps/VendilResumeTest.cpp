// Runs the built vendil runner, stops it (at a checkpoint, by a signal, by a kill) and resumes it:
// the resumed run must go on exactly as the run that was never stopped.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TraceSplit.h"

namespace {

using testsupport::fileContents;
using testsupport::runProgram;

std::string freshDirectory() {
  std::string pattern = testing::TempDir() + "vendil-resume-XXXXXX";
  return std::string(mkdtemp(pattern.data())) + "/";
}

constexpr const char* bits = "<BitString><Entry key=\"size\">24</Entry></BitString>";
constexpr const char* reals =
    "<Binary><Entry key=\"lbound\">-3</Entry><Entry key=\"ubound\">3</Entry>"
    "<Entry key=\"precision\">3</Entry><Entry key=\"dimension\">2</Entry></Binary>";
constexpr const char* vector =
    "<FloatingPoint><Entry key=\"lbound\">-5.12 -1</Entry><Entry key=\"ubound\">5.12 2</Entry>"
    "<Entry key=\"dimension\">2</Entry></FloatingPoint>";
constexpr const char* tree =
    "<Tree><Entry key=\"maxdepth\">4</Entry><Entry key=\"functionset\">+ - * / sin</Entry>"
    "<Entry key=\"terminalset\">X 1</Entry></Tree>";
constexpr const char* unitVector =
    "<FloatingPoint><Entry key=\"dimension\">4</Entry><Entry key=\"lbound\">0</Entry>"
    "<Entry key=\"ubound\">1</Entry></FloatingPoint>";

struct RunShape {
  std::string name;
  std::string algorithm;
  std::string genotypes;  // the Genotype section's children
  std::string problem;
  unsigned demes;
  unsigned demeSize;
  std::string registry = "";  // further Registry entries
};

std::string configuration(const RunShape& shape, unsigned generations) {
  return "<Vendil><Algorithm><" + shape.algorithm + "/></Algorithm><Genotype>" + shape.genotypes +
         "</Genotype><Registry><Entry key=\"problem\">" + shape.problem +
         "</Entry><Entry key=\"population.demes\">" + std::to_string(shape.demes) +
         "</Entry><Entry key=\"population.size\">" + std::to_string(shape.demeSize) +
         "</Entry><Entry key=\"term.maxgen\">" + std::to_string(generations) +
         "</Entry><Entry key=\"randomizer.seed\">13</Entry>" + shape.registry + "</Registry></Vendil>";
}

// The operators chosen by name, with a per-gene rate.
constexpr const char* chosenOperators =
    "<Entry key=\"crossover.operators\">sbx:0.8 blx</Entry>"
    "<Entry key=\"mutation.operators\">polynomial:0.5 gaussian</Entry><Entry "
    "key=\"mutation.geneprob\">0.5</Entry>";

// Every algorithm, every genotype kind of the runner, one to three demes, one or two genotypes, both
// generators, migration between demes.
const RunShape shapes[] = {
    {"TournamentBitsAndTreeTwoDemes", "SteadyStateTournament", std::string(bits) + tree, "onemax", 2, 10},
    {"WheelRealsAndBitsThreeDemes", "RouletteWheel", std::string(reals) + bits, "sphere", 3, 8},
    {"TournamentTree", "SteadyStateTournament", tree, "regression", 1, 12},
    {"WheelTreeTwoDemes", "RouletteWheel", tree, "regression", 2, 10},
    {"TournamentRealsAndRealsTwoDemes", "SteadyStateTournament", std::string(reals) + reals, "rastrigin", 2,
     9},
    {"WheelBitsWideGeneratorMigrating", "RouletteWheel", bits, "onemax", 3, 8,
     "<Entry key=\"randomizer.kind\">mt64</Entry><Entry key=\"migration.interval\">2</Entry>"},
    {"GenerationalVectorsMigrating", "GenerationalGA", vector, "rastrigin", 2, 10,
     std::string(chosenOperators) + "<Entry key=\"randomizer.kind\">mt64</Entry>" +
         "<Entry key=\"migration.interval\">2</Entry>"},
    {"TournamentVectorsAndBits", "SteadyStateTournament", std::string(vector) + bits, "ackley", 1, 10,
     chosenOperators},
    {"WheelVectors", "RouletteWheel", vector, "rosenbrock", 2, 8},
    {"GenerationalBitsUniform", "GenerationalGA", bits, "onemax", 1, 9,
     "<Entry key=\"crossover.operators\">uniform:0.9</Entry><Entry "
     "key=\"mutation.operators\">bitflip</Entry>"},
    {"FrontsOfTwoObjectivesTwoDemesMigrating", "NSGA2", unitVector, "zdt1", 2, 8,
     "<Entry key=\"NSGA2.reference\">1 10</Entry><Entry key=\"migration.interval\">3</Entry>"},
};

// The records of a statistics file without their last field, the elapsed seconds.
std::vector<std::string> recordsWithoutTime(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> records;
  std::string line;
  while (std::getline(lines, line)) {
    records.push_back(line.substr(0, line.rfind(',')));
  }
  return records;
}

class VendilResume : public testing::TestWithParam<RunShape> {};

// The uninterrupted run writes a checkpoint after generation 5 of 9; the resumed run prints what the
// uninterrupted one printed after generation 5, to the last byte, and its statistics file (given the
// uninterrupted run's file, with records past the checkpoint and a cut-off line) ends equal to it.
TEST_P(VendilResume, GoesOnAsTheRunThatNeverStopped) {
  const RunShape& shape = GetParam();
  const std::string directory = freshDirectory();
  std::ofstream(directory + "run.xml") << configuration(shape, 9);
  const auto whole = runProgram(
      VENDIL_RUNNER, {"run.xml", "--checkpoint", "c.xml", "--checkpoint-every", "5", "--stats", "whole.csv"},
      directory);
  ASSERT_EQ(whole.code, 0) << whole.errors;
  std::string stats = fileContents(directory + "whole.csv");
  std::ofstream(directory + "resumed.csv") << stats << "9,0,12";
  const auto resumed = runProgram(VENDIL_RUNNER, {"--resume", "c.xml", "--stats", "resumed.csv"}, directory);
  const std::string resumedStats = fileContents(directory + "resumed.csv");
  std::filesystem::remove_all(directory);
  ASSERT_EQ(resumed.code, 0) << resumed.errors;
  EXPECT_EQ(resumed.errors, "");
  const std::string expected = testsupport::traceAfter(whole.out, 5, shape.demes, shape.demeSize);
  ASSERT_NE(expected, "");
  EXPECT_EQ(resumed.out, expected);
  EXPECT_EQ(recordsWithoutTime(resumedStats), recordsWithoutTime(stats));
  EXPECT_EQ(recordsWithoutTime(resumedStats).size(), 1 + 10 * shape.demes);
}

INSTANTIATE_TEST_SUITE_P(Shapes, VendilResume, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<RunShape>& shape) { return shape.param.name; });

// A run started in the background, its streams in files.
struct Background {
  pid_t pid = -1;
  int wait() const {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

Background start(const std::vector<std::string>& arguments, const std::string& directory) {
  Background run;
  run.pid = fork();
  if (run.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    const int out = open("background.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("background.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(VENDIL_RUNNER)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VENDIL_RUNNER, argv.data());
    _exit(127);
  }
  return run;
}

// Waits until the statistics file holds a record of a generation past the given one.
void waitForGeneration(const std::string& statsPath, unsigned generation) {
  const std::string mark = "\n" + std::to_string(generation + 1) + ",";
  for (int i = 0; i < 20000 && fileContents(statsPath).find(mark) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

constexpr const char* longRun = "long.xml";

// A run long enough to be stopped in the middle: regression trees, scored over many points.
void writeLongRun(const std::string& directory) {
  std::ofstream(directory + longRun) << configuration(
      {"long", "SteadyStateTournament", tree, "regression", 2, 60}, 300);
}

// Report of the run: from "Best of run" on.
std::string reportOf(const std::string& out) { return out.substr(out.find("\nBest of run: \n")); }

// SIGINT, SIGTERM and SIGHUP let the generation finish, write the checkpoint, say so with the command
// that goes on, and end the program with 128 + the signal without the report; the command it gives
// ends with the report of the run never stopped.
TEST(VendilInterrupt, ASignalSavesTheRunAndResumingFinishesIt) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string directory = freshDirectory();
    writeLongRun(directory);
    const auto whole = runProgram(VENDIL_RUNNER, {"--quiet", longRun}, directory);
    ASSERT_EQ(whole.code, 0) << whole.errors;
    const Background run =
        start({"--quiet", longRun, "--checkpoint", "c.xml", "--stats", "s.csv"}, directory);
    waitForGeneration(directory + "s.csv", 2);
    kill(run.pid, signal);
    EXPECT_EQ(run.wait(), 128 + signal);
    const std::string errors = fileContents(directory + "background.err");
    EXPECT_EQ(fileContents(directory + "background.out"), "");
    EXPECT_EQ(errors.rfind("vendil: interrupted after generation ", 0), 0u) << errors;
    const std::string hint = "; resume with: vendil --resume c.xml --stats s.csv --quiet\n";
    EXPECT_NE(errors.find(hint), std::string::npos) << errors;
    const auto resumed =
        runProgram(VENDIL_RUNNER, {"--resume", "c.xml", "--stats", "s.csv", "--quiet"}, directory);
    std::filesystem::remove_all(directory);
    EXPECT_EQ(resumed.code, 0) << resumed.errors;
    EXPECT_EQ(resumed.out, reportOf(whole.out));
  }
}

// A kill at any moment, also while a checkpoint is being written, leaves the last whole checkpoint,
// and the run resumed from it ends as the run never stopped.
TEST(VendilInterrupt, AKillWhileWritingLeavesAUsableCheckpoint) {
  const std::string directory = freshDirectory();
  writeLongRun(directory);
  const auto whole = runProgram(VENDIL_RUNNER, {"--quiet", longRun}, directory);
  ASSERT_EQ(whole.code, 0) << whole.errors;
  for (const unsigned generation : {3u, 8u, 20u}) {
    SCOPED_TRACE(generation);
    std::filesystem::remove(directory + "c.xml");
    const Background run =
        start({"--quiet", longRun, "--checkpoint", "c.xml", "--checkpoint-every", "1", "--stats", "s.csv"},
              directory);
    waitForGeneration(directory + "s.csv", generation);
    kill(run.pid, SIGKILL);
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
    const auto resumed = runProgram(VENDIL_RUNNER, {"--quiet", "--resume", "c.xml"}, directory);
    EXPECT_EQ(resumed.code, 0) << resumed.errors;
    EXPECT_EQ(resumed.out, reportOf(whole.out));
  }
  std::filesystem::remove_all(directory);
}

// Whatever is wrong with the file, the run ends with one line naming it, and exit code 1.
TEST(VendilInterrupt, ADamagedOrForeignCheckpointIsRefusedInOneLine) {
  const std::string directory = freshDirectory();
  writeLongRun(directory);
  ASSERT_EQ(runProgram(VENDIL_RUNNER,
                       {"--quiet", longRun, "--set", "term.maxgen=4", "--checkpoint", "c.xml",
                        "--checkpoint-every", "2"},
                       directory)
                .code,
            0);
  const std::string good = fileContents(directory + "c.xml");
  std::string fewer = good;
  fewer.replace(fewer.find("<Deme size=\"60\">"), 16, "<Deme size=\"59\">");
  fewer.erase(fewer.find("<Individual"), fewer.find("</Individual>") + 13 - fewer.find("<Individual"));
  std::string badKey = good;
  badKey.replace(badKey.find("key=\"term.maxgen\""), 17, "key=\"term.maxgun\"");
  struct Case {
    std::string content;
    std::string reason;
  };
  const Case cases[] = {
      {good.substr(0, good.size() / 2), "damaged or not a checkpoint (line "},
      {fileContents(directory + longRun), "damaged or not a checkpoint"},
      {"not XML at all", "damaged or not a checkpoint"},
      {fewer, "damaged: the population does not fit the configuration"},
      {badKey, "damaged: the value of term.maxgun does not fit the configuration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::ofstream(directory + "bad.xml") << c.content;
    const auto outcome = runProgram(VENDIL_RUNNER, {"--resume", "bad.xml"}, directory);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "");
    const std::string prefix = "vendil: cannot resume from \"bad.xml\": " + c.reason;
    EXPECT_EQ(outcome.errors.rfind(prefix, 0), 0u) << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  }
  const auto missing = runProgram(VENDIL_RUNNER, {"--resume", "none.xml"}, directory);
  EXPECT_EQ(missing.errors,
            "vendil: cannot resume from \"none.xml\": cannot open it: No such file or directory\n");
  std::filesystem::remove_all(directory);
}

}  // namespace

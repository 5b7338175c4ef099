// What the programs say when their input, their memory or their output fails them: every case one
// line (or the warning and the lines that follow from it) with the exit code, and no file lost.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/Sanitizers.h"

namespace {

using testsupport::fileContents;
using testsupport::runProgram;

const std::string notInitialized =
    "Error: no Genotype defined!\nInitialization failed (screaming in horror).\n";

std::string example(const std::string& name) {
  return fileContents(std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + name + ".xml");
}

// The text before a mark, and from it on.
std::string before(const std::string& text, const std::string& mark) {
  return text.substr(0, text.find(mark));
}
std::string from(const std::string& text, const std::string& mark) { return text.substr(text.find(mark)); }

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  while (times-- > 0) all += text;
  return all;
}

class FailureMessages : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "vendil-failures-XXXXXX";
    folder_ = std::string(mkdtemp(pattern.data())) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + name, std::ios::binary) << bytes;
    return folder_ + name;
  }
  // A shell line run in the folder; no single quotes inside.
  testsupport::ProgramOutcome shell(const std::string& line) {
    return runProgram("/bin/sh", {"-c", line}, folder_);
  }
  std::string folder_;
};

TEST_F(FailureMessages, ConfigurationsThatCannotBeUsedAreNamed) {
  const std::string onemax = example("onemax");
  std::string utf16 = "\xFF\xFE";
  for (char c : onemax) utf16 += std::string(1, c) + '\0';
  std::filesystem::create_directory(folder_ + "folder");
  file("large.xml", "");
  std::filesystem::resize_file(folder_ + "large.xml", (std::size_t{32} << 20) + 1);
  struct Case {
    std::string path;  // in the folder, unless absolute
    int code;
    std::string errors;  // $ stands for the path as given
  };
  const Case cases[] = {
      {"missing.xml", 1, "Error opening file $: No such file or directory\n"},
      {"folder", 1, "Error opening file $: Is a directory\n"},
      {"/dev/zero", 1, "Error opening file $: not a regular file or a pipe\n"},
      {"large.xml", 1, "Error opening file $: larger than the limit of 33554432 bytes\n"},
      {file("empty.xml", ""), 1, "$:1:1: Error: No XML data\n"},
      {file("other.xml", "<Other/>"), 1,
       "$:1:1: Error: First Tag not found: the top element must be Vendil\n"},
      {file("broken.xml", "<Vendil>\n <Registry><Entry key=\"a\" b=></Registry>\n</Vendil>"), 1,
       "$:2:30: Error: Unexpected token found\n"},
      {file("nul.xml", before(onemax, "<Registry>") + std::string(1, '\0') + from(onemax, "<Registry>")), 0,
       "$:15:3: Warning: a NUL byte ends the text here; the rest of the file is not read\n"},
      {file("cut.xml", before(onemax, "</Registry>")), 0,
       "$:23:3: Warning: the file ends before its elements are closed; it may be cut off\n"},
      {file("utf16.xml", utf16), 0, ""},
      // The missing genotype is the only thing wrong: both of its lines, after the repeated warning
      // counted once it has been told three times.
      {file("nodes.xml", "<Vendil>" + repeated("<a/>", 10) + "</Vendil>"), 1,
       "Unknown node: a\nUnknown node: a\nUnknown node: a\n(7 more of the line above)\n" + notInitialized},
      {file("algorithm.xml", before(onemax, "<Registry>") + "<Algorithm><Wheel/></Algorithm>" + from(onemax, "<Registry>")),
       1, "Error: unknown Algorithm!\n\"Wheel\" is not one of the known algorithms: GenerationalGA, NSGA2, RouletteWheel, SteadyStateTournament\n"},
  };
  for (const Case& c : cases) {
    const std::string path = c.path[0] == '/' ? c.path : folder_ + c.path;
    SCOPED_TRACE(path);
    const auto outcome = runProgram(VENDIL_RUNNER, {path, "--quiet", "--seed", "1"}, folder_);
    EXPECT_EQ(outcome.code, c.code);
    std::string expected = c.errors;
    for (std::size_t at; (at = expected.find('$')) != std::string::npos;) expected.replace(at, 1, path);
    EXPECT_EQ(outcome.errors, expected);
  }
  // Under --strict a text read only in part is an error.
  for (const char* name : {"nul.xml", "cut.xml"}) {
    const auto strict = runProgram(VENDIL_RUNNER, {folder_ + name, "--strict"}, folder_);
    EXPECT_EQ(strict.code, 1);
    EXPECT_EQ(strict.errors.find(folder_ + name + ":"), 0u) << strict.errors;
    EXPECT_NE(strict.errors.find(": Error: "), std::string::npos) << strict.errors;
    EXPECT_EQ(strict.errors.substr(strict.errors.find('\n') + 1), "");
  }
  // A UTF-16 configuration runs as its UTF-8 original does.
  EXPECT_EQ(runProgram(VENDIL_RUNNER, {folder_ + "utf16.xml", "--quiet"}, folder_).out,
            runProgram(VENDIL_RUNNER, {file("utf8.xml", onemax), "--quiet"}, folder_).out);
}

TEST_F(FailureMessages, PopulationsBeyondMemoryAreRefusedBeforeTheyAreMade) {
  struct Case {
    std::string configuration;
    std::string setting;
    std::string start;  // the line's start; the figures depend on the machine
  };
  const Case cases[] = {
      {"onemax", "population.size=4294967295", "Error: population.size 4294967295 needs about "},
      {"onemax", "population.demes=4294967295", "Error: population.demes 4294967295 needs about "},
      {"sphere", "Binary.dimension=2147483647", "Error: Binary.dimension 2147483647 needs about "},
  };
  for (const Case& c : cases) {
    const auto outcome =
        runProgram(VENDIL_RUNNER, {file("run.xml", example(c.configuration)), "--set", c.setting}, folder_);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.errors.rfind(c.start, 0), 0u) << outcome.errors;
    // One line, with no follow-up that initialisation failed.
    EXPECT_EQ(outcome.errors.find(" MiB this process may use\n"), outcome.errors.size() - 26) << outcome.errors;
  }
}

TEST_F(FailureMessages, TheAddressSpaceLimitCounts) {
  if (testsupport::addressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory does not start under an address-space limit";
  }
  const std::string limit = "ulimit -v 400000; exec ";
  const auto composer = shell(limit + TAVREL_COMPOSE " --population 2000000");
  EXPECT_EQ(composer.code, 2);
  EXPECT_EQ(composer.errors, "--population \"2000000\": too large for the memory this process may use\n");
  const auto runner = shell(limit + VENDIL_RUNNER " " + file("run.xml", example("onemax")) +
                            " --set population.size=2000000");
  EXPECT_EQ(runner.code, 1);
  EXPECT_EQ(runner.errors.rfind("Error: population.size 2000000 needs about ", 0), 0u) << runner.errors;
  // What no estimate foresees still ends in one line: here a configuration near the size limit.
  const auto reader =
      shell("ulimit -v 40000; exec " VENDIL_RUNNER " " +
            file("large.xml", "<Vendil>" + std::string(std::size_t{30} << 20, 'a') + "</Vendil>"));
  EXPECT_EQ(reader.code, 1);
  EXPECT_EQ(reader.errors, "vendil: out of memory\n");
}

// The text that milestones and checkpoints write of the population counts too: long bit strings fit
// as bits but not as the characters written of them.
TEST_F(FailureMessages, TheTextWrittenOfThePopulationCounts) {
  if (testsupport::addressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory does not start under an address-space limit";
  }
  const std::string limit = "ulimit -v 600000; exec " VENDIL_RUNNER " ";
  // 40 individuals of 50 million bits: 250 MB as bits, 2 GB for each copy of the milestone's text.
  const auto milestone = shell(limit + file("run.xml", example("onemax")) + " --set BitString.size=50000000");
  EXPECT_EQ(milestone.code, 1);
  EXPECT_EQ(milestone.errors.rfind("Error: BitString.size 50000000 needs about ", 0), 0u) << milestone.errors;
  EXPECT_EQ(std::count(milestone.errors.begin(), milestone.errors.end(), '\n'), 1) << milestone.errors;
  // Without milestones only the best individual is written, until a checkpoint asks for them all.
  const std::string plain = file("plain.xml",
                                 "<Vendil><Algorithm><SteadyStateTournament/></Algorithm><Genotype><BitString>"
                                 "<Entry key=\"size\">10000000</Entry></BitString></Genotype><Registry>"
                                 "<Entry key=\"population.size\">20</Entry><Entry key=\"term.maxgen\">1</Entry>"
                                 "<Entry key=\"randomizer.kind\">mt64</Entry></Registry></Vendil>");
  const auto checkpoint = shell(limit + plain + " --quiet --seed 1 --checkpoint c.ckpt");
  EXPECT_EQ(checkpoint.code, 1);
  // 21 individuals' text, three times over, is 600 MB: more than the room left beside the bits.
  EXPECT_EQ(checkpoint.errors.rfind("vendil: --checkpoint needs about ", 0), 0u) << checkpoint.errors;
  EXPECT_FALSE(std::filesystem::exists(folder_ + "c.ckpt"));
}

TEST_F(FailureMessages, AMilestoneThatCannotBeWrittenLeavesThePreviousOne) {
  const std::string configuration = file("run.xml", example("onemax"));
  const std::string previous = "<Vendil>the previous milestone</Vendil>\n";
  file("onemax-milestone.xml", previous);
  // Files may grow to 1024 bytes: the report fits, a milestone of 40 individuals does not.
  const auto outcome = shell("ulimit -f 2; trap \"\" XFSZ; exec " VENDIL_RUNNER " --quiet " + configuration);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors,
            "Warning: cannot write milestone file onemax-milestone.xml: File too large\n"
            "Warning: 6 of 6 milestone writes to onemax-milestone.xml failed\n");
  EXPECT_EQ(fileContents(folder_ + "onemax-milestone.xml"), previous);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names.size(), 2u) << "a temporary file was left behind";
}

// A link at the milestone's name stays a link: the file it points to takes the milestone.
TEST_F(FailureMessages, MilestonesFollowLinksAndNeverReplaceTheConfiguration) {
  std::filesystem::create_directory(folder_ + "kept");
  const std::string pointee = file("kept/milestone.xml", "an older milestone\n");
  std::filesystem::create_symlink("kept/milestone.xml", folder_ + "onemax-milestone.xml");
  ASSERT_EQ(runProgram(VENDIL_RUNNER, {file("run.xml", example("onemax")), "--quiet"}, folder_).code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "onemax-milestone.xml"));
  EXPECT_EQ(fileContents(pointee).rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Vendil>\n\t<HallOfFame", 0), 0u);

  const std::string itself = file("itself.xml", example("onemax"));
  const auto outcome = runProgram(VENDIL_RUNNER, {itself, "--set", "milestone.filename=" + itself}, folder_);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors,
            "Error: milestone.filename \"" + itself +
                "\" names the configuration file itself\n");
  EXPECT_EQ(fileContents(itself), example("onemax"));
}

// Runs the program with its standard output on a pipe whose reading end is already closed.
testsupport::ProgramOutcome runIntoClosedPipe(const std::vector<std::string>& command,
                                              const std::string& errorsPath) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  close(ends[0]);
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errors, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  testsupport::ProgramOutcome outcome;
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = fileContents(errorsPath);
  return outcome;
}

// A problem's command that fails in mid-run ends the program with its one line and exit code 1, and
// the statistics of the generations before it stay whole.
TEST_F(FailureMessages, AnEvaluationThatFailsEndsTheRunWithItsLine) {
  const std::string command = "n=0; while read -r g; do [ -n \"$g\" ] || continue; n=$((n+1)); "
                              "[ $n -gt 200 ] &amp;&amp; exit 3; echo 1; done";
  const std::string configuration =
      "<Vendil><Algorithm><SteadyStateTournament/></Algorithm><Genotype><BitString/></Genotype><Registry>"
      "<Entry key=\"problem\">command</Entry><Entry key=\"problem.command\">" +
      command +
      "</Entry><Entry key=\"population.size\">20</Entry><Entry key=\"term.maxgen\">100</Entry></Registry></Vendil>";
  const auto outcome =
      runProgram(VENDIL_RUNNER, {file("run.xml", configuration), "--quiet", "--seed", "2", "--stats", "s.csv"}, folder_);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors.rfind("Error: problem.command \"n=0; while read -r g; do [ -n \"$g\" ] || ...\" ended "
                                 "with exit code 3 before answering individual 1 of 1 (",
                                 0),
            0u)
      << outcome.errors;
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  // The header, then generation 0 and 9 whole generations of 20 evaluations each: the 200 answers.
  const std::string statistics = fileContents(folder_ + "s.csv");
  EXPECT_EQ(std::count(statistics.begin(), statistics.end(), '\n'), 11) << statistics;
}

TEST_F(FailureMessages, OutputThatCannotBeWrittenFailsTheProgram) {
  const std::string configuration = file("run.xml", example("sphere"));
  struct Case {
    std::vector<std::string> command;
    std::string line;
  };
  const Case cases[] = {
      {{TAVREL_COMPOSE, "--quiet", "--seed", "1"}, "tavrel-compose: cannot write standard output"},
      {{TAVREL_COMPOSE, "--seed", "1"}, "tavrel-compose: cannot write standard output"},
      {{VENDIL_RUNNER, configuration}, "vendil: cannot write standard output"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.command) line += word + " ";
    SCOPED_TRACE(line);
    const auto full = shell("exec " + line + ">/dev/full");
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.errors.rfind(c.line, 0), 0u) << full.errors;
    EXPECT_EQ(std::count(full.errors.begin(), full.errors.end(), '\n'), 1) << full.errors;
    const auto closed = runIntoClosedPipe(c.command, folder_ + "errors.txt");
    EXPECT_EQ(closed.code, 1);
    EXPECT_EQ(closed.errors.rfind(c.line, 0), 0u) << closed.errors;
    EXPECT_EQ(std::count(closed.errors.begin(), closed.errors.end(), '\n'), 1) << closed.errors;
  }
}

}  // namespace

// Every limit the key table documents, tried with a value just outside it: the runner refuses each
// with a first line that names the key and the value, and exit code 2 when the command line gave it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

std::string sourceFile(const std::string& name) {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/" + name;
}

// Values outside each kind of range the table writes.
const std::map<std::string, std::vector<std::string>> outside = {
    {"0 to 1", {"-0.5", "1.5", "7"}}, {"1 or more", {"0"}}, {"2 or more", {"1"}}, {"3 or more", {"2"}},
    {"0 to 1024", {"1025"}},
};

// The shipped example whose configuration holds the section a key belongs to.
const std::map<std::string, std::string> exampleOfSection = {
    {"Registry", "onemax"},
    {"Algorithm / SteadyStateTournament", "onemax"},
    {"Genotype / BitString", "onemax"},
    {"Algorithm / RouletteWheel", "sphere"},
    {"Genotype / Binary", "sphere"},
    {"Genotype / Tree", "regression"},
    {"Algorithm / NSGA2", "zdt1"},
};

// A problem's own keys are read only when it scores the run: the example of a problem that reads them.
const std::map<std::string, std::string> exampleOfProblemKeys = {{"regression.", "regression"}, {"dtlz.", "dtlz2"}};

struct Limit {
  std::string section, key, allowed;
};

std::vector<Limit> documentedLimits() {
  std::ifstream table(sourceFile("docs/configuration-keys.md"));
  const std::regex row(R"(^\| ([^|]+) \| `([^`]+)` \|.*\| ([^|]+) \|$)");
  std::vector<Limit> limits;
  for (std::string line; std::getline(table, line);) {
    std::smatch cells;
    if (std::regex_match(line, cells, row) && outside.count(cells[3]) != 0) {
      limits.push_back({cells[1], cells[2], cells[3]});
    }
  }
  return limits;
}

TEST(ConfigurationLimits, EveryDocumentedRangeIsEnforced) {
  const std::vector<Limit> limits = documentedLimits();
  ASSERT_GE(limits.size(), 10u) << "the table was not read";
  for (const Limit& limit : limits) {
    if (exampleOfSection.count(limit.section) == 0) continue;  // a host's key: no runner configuration has it
    std::string name = exampleOfSection.at(limit.section);
    for (const auto& [prefix, problem] : exampleOfProblemKeys) {
      name = limit.key.rfind(prefix, 0) == 0 ? problem : name;
    }
    const std::string example = sourceFile("examples/" + name + ".xml");
    for (const std::string& value : outside.at(limit.allowed)) {
      SCOPED_TRACE(limit.key + "=" + value);
      const auto outcome = testsupport::runProgram(
          VENDIL_RUNNER, {example, "--quiet", "--seed", "1", "--set", limit.key + "=" + value});
      // A value the command line gave is a mistake in the command line.
      EXPECT_EQ(outcome.code, 2);
      const std::string first = outcome.errors.substr(0, outcome.errors.find('\n'));
      EXPECT_NE(first.find(limit.key), std::string::npos) << outcome.errors;
      EXPECT_NE(first.find(value), std::string::npos) << outcome.errors;
    }
  }
}

// The same value from the file is a run that cannot start: exit code 1.
TEST(ConfigurationLimits, ARefusedValueFromTheFileEndsWithExitCode1) {
  std::ifstream in(sourceFile("examples/onemax.xml"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string entry = "<Entry key=\"mutation.indprob\">0.5</Entry>";
  ASSERT_NE(text.find(entry), std::string::npos);
  text.replace(text.find(entry), entry.size(), "<Entry key=\"mutation.indprob\">7</Entry>");
  const std::string folder = testing::TempDir();
  const std::string path = folder + "limits-" + std::to_string(::getpid()) + ".xml";
  std::ofstream(path) << text;
  const auto outcome = testsupport::runProgram(VENDIL_RUNNER, {path, "--quiet"}, folder);
  std::remove(path.c_str());
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors, "Error: mutation.indprob must be from 0 to 1, not 7\n");
}

}  // namespace

// Fitness from another program: the command's answers give the same run as the built-in problem, and a
// command that dies, hangs or answers nonsense ends the run with one line naming the individual.
#include "problems/CommandProblem.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vendil/framework/State.h>

#include "support/TempFile.h"

namespace vendil {
namespace {

// OneMax in Python: each genome line is answered at once with its number of ones.
const char* const pythonOneMax =
    "import sys\n"
    "for line in sys.stdin:\n"
    "    if line.strip():\n"
    "        print(line.count('1'), flush=True)\n";

// A shell loop that answers every genome line with the same text.
std::string answering(const std::string& answer) {
  return "while read -r g; do [ -n \"$g\" ] &amp;&amp; echo " + answer + "; done";
}

std::string configuration(const std::string& algorithm, const std::string& problem) {
  return "<Vendil><Algorithm>" + algorithm +
         "</Algorithm><Genotype><BitString><Entry key=\"size\">24</Entry></BitString></Genotype><Registry>" +
         problem +
         "<Entry key=\"population.size\">12</Entry><Entry key=\"term.maxgen\">15</Entry>"
         "<Entry key=\"mutation.indprob\">0.5</Entry><Entry key=\"randomizer.seed\">5</Entry></Registry></Vendil>";
}

std::string commandEntries(const std::string& command, const std::string& timeout = "") {
  return "<Entry key=\"problem\">command</Entry><Entry key=\"problem.command\">" + command + "</Entry>" +
         (timeout.empty() ? "" : "<Entry key=\"problem.timeout\">" + timeout + "</Entry>");
}

// The run's whole trace, every fitness of every generation in it.
std::string traceOf(const std::string& text) {
  const testsupport::TempFile file("command.xml", text);
  auto state = State::create();
  std::ostringstream trace;
  state->useTrace(&trace);
  state->useEvaluator(std::make_shared<ProblemEval>());
  EXPECT_TRUE(state->initialize(file.path()));
  EXPECT_TRUE(state->run());
  return trace.str();
}

TEST(CommandProblem, AnswersGiveTheBuiltInProblemsRun) {
  const testsupport::TempFile script("onemax.py", pythonOneMax);
  for (const std::string algorithm :
       {"<SteadyStateTournament/>", "<RouletteWheel><Entry key=\"crxprob\">0.8</Entry></RouletteWheel>"}) {
    EXPECT_EQ(traceOf(configuration(algorithm, commandEntries("python3 " + script.path()))),
              traceOf(configuration(algorithm, "<Entry key=\"problem\">onemax</Entry>")))
        << algorithm;
  }
}

TEST(CommandProblem, SendsGenotypeZerosExactTextOneLineEach) {
  const testsupport::TempFile seen("seen.txt");
  // Tees what it reads to a file, and answers 1 for every genome.
  const std::string command = "tee " + seen.path() + " | " + answering("1");
  const std::string text = configuration("<SteadyStateTournament/>", commandEntries(command));
  traceOf(text);
  std::istringstream lines(seen.read());
  std::vector<std::string> read;
  for (std::string line; std::getline(lines, line);) read.push_back(line);
  // The initial population in one batch, then the tournament's children one by one.
  ASSERT_GE(read.size(), 15u);
  for (std::size_t k = 0; k < 15; ++k) {
    const bool genome = k < 12 || k == 13;
    EXPECT_EQ(read[k].size(), genome ? 24u : 0u) << k;
    EXPECT_EQ(read[k].find_first_not_of("01"), std::string::npos) << read[k];
  }
}

struct FailureCase {
  const char* command;
  const char* timeout;
  const char* message;  // the start of the line after the command's quoted text
};

class CommandFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CommandFailure, EndsTheRunWithOneLineNamingTheIndividual) {
  const FailureCase& c = GetParam();
  const testsupport::TempFile file("failing.xml",
                                   configuration("<SteadyStateTournament/>", commandEntries(c.command, c.timeout)));
  auto state = State::create();
  state->useTrace(nullptr);
  state->useEvaluator(std::make_shared<ProblemEval>());
  ASSERT_TRUE(state->initialize(file.path()));
  try {
    state->run();
    FAIL() << "the run went on";
  } catch (const std::runtime_error& error) {
    const std::string line = error.what();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find(std::string("\" ") + c.message), std::string::npos) << line;
    // The initial population is one batch.
    EXPECT_NE(line.find(" individual 1 of 12 ("), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CommandFailure,
    testing::Values(FailureCase{"exit 3", "", "ended with exit code 3 before answering"},
                    FailureCase{"kill -9 $$", "", "ended by signal 9 before answering"},
                    FailureCase{"sleep 30", "0.2", "gave no answer within 0.2 s for"},
                    FailureCase{"while read -r g; do echo twelve; done", "",
                                "answered \"twelve\", not a number, for"}));

TEST(CommandProblem, RefusesWhatCannotStart) {
  for (const std::string& entries :
       {std::string("<Entry key=\"problem\">command</Entry>"), commandEntries(answering("1"), "-1"),
        commandEntries(answering("1")) + "<Entry key=\"problem.direction\">up</Entry>"}) {
    const testsupport::TempFile file("refused.xml", configuration("<SteadyStateTournament/>", entries));
    auto state = State::create();
    std::ostringstream errors;
    state->useErrors(errors);
    state->useEvaluator(std::make_shared<ProblemEval>());
    EXPECT_FALSE(state->initialize(file.path())) << entries;
    EXPECT_EQ(errors.str().find("Error: problem"), 0u) << errors.str();
  }
}

}  // namespace
}  // namespace vendil

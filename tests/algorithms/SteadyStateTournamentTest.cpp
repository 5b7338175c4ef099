#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "support/AlgorithmRig.h"
#include "support/Capture.h"
#include "support/Demes.h"
#include <vendil/population/Population.h>
#include <vendil/algorithms/SteadyStateTournament.h>
#include <vendil/population/HallOfFame.h>

using namespace vendil;
using namespace testsupport;

namespace {

using Rig = AlgorithmRig<SteadyStateTournament>;

}  // namespace

// Deme 1, 2, 4, mutation probability 0.5. The counter's child is ten times the first parent plus the
// second; a mutation adds its draw.
//   step 1 draws 2, 0, 1: members 4, 1, 2; worst 1 (position 0) becomes 42; draw 0.9, no mutation.
//   step 2 draws 1, 1, 2: members 2, 2, 4; the worst is drawn twice and is its own first parent:
//          it becomes 24; draw 0.1 mutates it by 3 to 27.
//   step 3 draws 0, 2, 1: members 42, 4, 27; worst 4 becomes 447; draw 0.5 (a hit) adds 1: 448.
TEST(SteadyStateTournament, OneGenerationDrawsAndTracesExactly) {
  auto randomizer = scripted({2, 0, 1, 1, 1, 2, 3, 0, 2, 1, 1}, {0.9, 0.1, 0.5});
  Rig rig(randomizer, demeOf({1, 2, 4}), 0.5);
  ASSERT_TRUE(rig.prepare());
  EXPECT_TRUE(rig.algorithm.advanceDeme(rig.state, rig.state->population()->front()));

  EXPECT_EQ(rig.trace.str(),
            "Jedinke odabrane za krizanje: \n\t4\n\t1\n\t2\nNajgora od odabranih: 1\nNova: 42\n"
            "Jedinke odabrane za krizanje: \n\t2\n\t2\n\t4\nNajgora od odabranih: 2\nNova: 27\n"
            "Jedinke odabrane za krizanje: \n\t42\n\t4\n\t27\nNajgora od odabranih: 4\nNova: 448\n"
            "deme[0]: 42\ndeme[1]: 27\ndeme[2]: 448\n");
  const std::vector<std::string> member(3, "int 0 2");
  std::vector<std::string> expected = member;
  expected.push_back("unit");
  expected.insert(expected.end(), member.begin(), member.end());
  expected.insert(expected.end(), {"unit", "int 1 9"});
  expected.insert(expected.end(), member.begin(), member.end());
  expected.insert(expected.end(), {"unit", "int 1 9"});
  EXPECT_EQ(randomizer->calls, expected);
  EXPECT_TRUE(randomizer->exhausted());
  for (std::uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(rig.deme()[p]->index, p) << "children are rewritten in place";
  }
}

namespace {

// The counter evaluator, with a counter above 30 breaking a constraint by its value.
class CappedCounterEval : public CounterEval<FitnessMax> {
 public:
  FitnessP evaluate(const IndividualP& individual) override {
    FitnessP fitness = CounterEval::evaluate(individual);
    fitness->violation = fitness->value > 30 ? fitness->value : 0.0;
    return fitness;
  }
};

}  // namespace

// The steps of the first test, where the first child, 42, now breaks a constraint: from then on
// feasibility decides, so in step 3 the infeasible 42 is the worst, not the feasible 4.
TEST(SteadyStateTournament, AChildThatBreaksAConstraintIsComparedByFeasibility) {
  Rig rig(scripted({2, 0, 1, 1, 1, 2, 3, 0, 2, 1, 1}, {0.9, 0.1, 0.5}), demeOf({1, 2, 4}), 0.5);
  rig.algorithm.evaluator = std::make_shared<CappedCounterEval>();
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.lines().at(10), "Najgora od odabranih: 2");
  EXPECT_EQ(rig.lines().at(16), "Najgora od odabranih: 42");
  EXPECT_EQ(rig.counters(), (std::vector<int>{68, 27, 4}));
}

TEST(SteadyStateTournament, AmongEqualFitnessTheFirstDrawnIsReplaced) {
  Rig rig(scripted({1, 2, 0, 0, 0, 0, 0, 0, 0}, {1.0, 1.0, 1.0}), demeOf({5, 5, 5}), 0.3);
  // Counters 1, 2, 4 under equal fitness 5; the first tournament draws positions 1, 2, 0.
  counterOf(rig.deme()[0]) = 1;
  counterOf(rig.deme()[1]) = 2;
  counterOf(rig.deme()[2]) = 4;
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.lines().at(5), "Nova: 41") << "position 1 replaced by a child of positions 2 and 0";
}

TEST(SteadyStateTournament, ADemeOfOneIsBothParentsAndTheChild) {
  auto randomizer = scripted({0, 0, 0}, {1.0});
  Rig rig(randomizer, demeOf({3}), 0.3);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.counters(), std::vector<int>{33});
  EXPECT_EQ(randomizer->calls, (std::vector<std::string>{"int 0 0", "int 0 0", "int 0 0", "unit"}));
}

TEST(SteadyStateTournament, ParentsAreTheFirstTwoLeftInDrawOrder) {
  // Size 5: the first tournament draws 2, 1, 0, 1, 2 (members 4, 2, 1, 2, 4); the worst, 1, goes and
  // the parents are 4 then 2. The later tournaments draw position 0 only.
  std::initializer_list<std::int32_t> draws = {2, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Rig rig(scripted(draws, {1.0, 1.0, 1.0}), demeOf({1, 2, 4}), 0.3);
  declareUnsigned(rig.state, "SteadyStateTournament.tsize", 5);
  ASSERT_TRUE(rig.prepare());
  EXPECT_EQ(rig.algorithm.tournamentSize, 5u);
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.lines().at(6), "Najgora od odabranih: 1");
  EXPECT_EQ(rig.lines().at(7), "Nova: 42");
}

TEST(SteadyStateTournament, WithoutMutationTheChildIsStillEvaluated) {
  auto randomizer = scripted({0, 1, 2, 0, 1, 2, 0, 1, 2}, {1.0 / 32767, 1.0 / 32767, 1.0 / 32767});
  Rig rig(randomizer, demeOf({1, 2, 4}), 0.0);
  ASSERT_TRUE(rig.prepare());
  rig.algorithm.advanceDeme(rig.state, rig.state->population()->front());
  EXPECT_EQ(rig.evaluator->calls, 3);
  EXPECT_TRUE(randomizer->exhausted()) << "no mutation draws";
}

TEST(SteadyStateTournament, RefusesATournamentBelowThree) {
  for (std::uint32_t size : {0u, 1u, 2u}) {
    Rig rig(scripted({}, {}), demeOf({1, 2, 3}), 0.3);
    declareUnsigned(rig.state, "SteadyStateTournament.tsize", size);
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(rig.prepare());
    EXPECT_EQ(errors.text(),
              "Error: SteadyStateTournament.tsize must be at least 3, not " + std::to_string(size) + "\n");
  }
}

TEST(SteadyStateTournament, DeclaresItsTournamentSize) {
  Rig rig(scripted({}, {}), demeOf({1}), 0.3);
  ASSERT_TRUE(rig.prepare());
  EXPECT_EQ(rig.state->registry()->typeOf("SteadyStateTournament.tsize"), ParamUnsigned);
  EXPECT_EQ(rig.algorithm.tournamentSize, 3u);
  EXPECT_EQ(rig.algorithm.name, "SteadyStateTournament");
}

namespace {

// A deme of the counters 0, 1, 2, ... up to the size, each its own fitness.
DemeP countingDeme(int size) {
  auto deme = std::make_shared<Deme>();
  for (int k = 0; k < size; ++k) {
    deme->push_back(individualOf<FitnessMax>(k, k));
    deme->back()->index = static_cast<std::uint32_t>(k);
  }
  deme->nominalSize = static_cast<std::uint32_t>(size);
  return deme;
}

// Checks that the lines are whole steps of six lines, in order, from the first.
void expectSteps(const std::vector<std::string>& lines, std::size_t steps) {
  for (std::size_t step = 0; step < steps; ++step) {
    EXPECT_EQ(lines[6 * step], "Jedinke odabrane za krizanje: ") << "step " << step;
    for (std::size_t member = 1; member <= 3; ++member) {
      EXPECT_EQ(lines[6 * step + member].at(0), '\t') << "step " << step;
    }
    EXPECT_EQ(lines[6 * step + 4].rfind("Najgora od odabranih: ", 0), 0u) << "step " << step;
    if (6 * step + 5 < lines.size()) {
      EXPECT_EQ(lines[6 * step + 5].rfind("Nova: ", 0), 0u) << "step " << step;
    }
  }
}

}  // namespace

// A seeded generation: a tournament of six lines per member, then the positions. The trace only
// reports: the same seed without a trace leaves the deme exactly the same. A long generation's trace
// goes out in several pieces, with nothing lost or written twice where they meet.
TEST(SteadyStateTournament, SeededGenerationTracesSixLinesAStepAndThePositions) {
  for (const int size : {10, 800}) {
    std::vector<std::vector<int>> outcomes;
    for (const bool traced : {true, false}) {
      Rig rig(std::make_shared<SimpleRandomizer>(7), countingDeme(size), 0.3);
      if (!traced) rig.state->useTrace(nullptr);
      ASSERT_TRUE(rig.prepare());
      rig.algorithm.advancePopulation(rig.state);
      outcomes.push_back(rig.counters());
      if (!traced) {
        EXPECT_TRUE(rig.trace.str().empty());
        continue;
      }
      const auto steps = static_cast<std::size_t>(size);
      const std::vector<std::string> lines = rig.lines();
      ASSERT_EQ(lines.size(), 7 * steps);
      expectSteps(lines, steps);
      for (std::size_t k = 0; k < steps; ++k) {
        EXPECT_EQ(lines[6 * steps + k], "deme[" + std::to_string(k) + "]: " + std::to_string(rig.counters()[k]));
      }
    }
    EXPECT_EQ(outcomes[0], outcomes[1]) << "deme of " << size;
  }
}

namespace {

// Keeps what is written to it and counts the writes.
struct CountingBuffer : std::streambuf {
  std::streamsize xsputn(const char* characters, std::streamsize count) override {
    text.append(characters, static_cast<std::size_t>(count));
    ++writes;
    return count;
  }
  int_type overflow(int_type character) override {
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      text.push_back(traits_type::to_char_type(character));
      ++writes;
    }
    return traits_type::not_eof(character);
  }
  std::string text;
  int writes = 0;
};

}  // namespace

// A stream that flushes every write, as a terminal's does, gets each step as it is made; any other
// gets the trace in a few pieces. The text is the same.
TEST(SteadyStateTournament, AStreamThatFlushesEveryWriteGetsEachStepAsItIsMade) {
  std::vector<std::string> texts;
  for (const bool flushesEveryWrite : {false, true}) {
    Rig rig(std::make_shared<SimpleRandomizer>(7), countingDeme(800), 0.3);
    CountingBuffer buffer;
    std::ostream stream(&buffer);
    if (flushesEveryWrite) stream << std::unitbuf;
    rig.state->useTrace(&stream);
    ASSERT_TRUE(rig.prepare());
    rig.algorithm.advancePopulation(rig.state);
    if (flushesEveryWrite) {
      EXPECT_GE(buffer.writes, 800);
    } else {
      EXPECT_LT(buffer.writes, 20);
    }
    texts.push_back(buffer.text);
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(linesOf(texts[0]).size(), 7u * 800);
}

namespace {

// The counter evaluator, failing at its given call.
class FailingCounterEval : public CounterEval<FitnessMax> {
 public:
  explicit FailingCounterEval(int failingCall) : failingCall_(failingCall) {}
  FitnessP evaluate(const IndividualP& individual) override {
    if (calls + 1 == failingCall_) {
      throw std::runtime_error("evaluation failed");
    }
    return CounterEval::evaluate(individual);
  }

 private:
  int failingCall_;
};

}  // namespace

// An evaluation that fails part way through a long generation leaves every line up to the failing
// step's drawing on the trace, each once, as a step-by-step writer would.
TEST(SteadyStateTournament, AFailedStepLeavesTheTraceUpToItsDrawing) {
  for (const int failingStep : {1, 500}) {
    Rig rig(std::make_shared<SimpleRandomizer>(7), countingDeme(800), 0.3);
    rig.algorithm.evaluator = std::make_shared<FailingCounterEval>(failingStep);
    ASSERT_TRUE(rig.prepare());
    EXPECT_THROW(rig.algorithm.advancePopulation(rig.state), std::runtime_error);
    const std::vector<std::string> lines = rig.lines();
    const auto steps = static_cast<std::size_t>(failingStep);
    ASSERT_EQ(lines.size(), 6 * steps - 1) << "failing at step " << failingStep;
    expectSteps(lines, steps);
  }
}

TEST(SteadyStateTournament, StandaloneRunsTheRunsGenerationCountThenReports) {
  Rig rig(std::make_shared<SimpleRandomizer>(3), demeOf({1, 2, 3, 4}), 0.3);
  declareUnsigned(rig.state, "term.maxgen", 2);
  ASSERT_TRUE(rig.prepare());
  EXPECT_TRUE(rig.algorithm.runStandalone(rig.state));

  const std::vector<std::string> lines = rig.lines();
  EXPECT_EQ(countLines(lines, "deme["), 4u * 3u) << "the evaluated start, then two generations";
  EXPECT_EQ(countLines(lines, "Jedinke odabrane za krizanje: "), 8u);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4].rfind("Maksimalna vrijednost fitness funkcije: ", 0), 0u);
  EXPECT_NE(rig.state->hallOfFame()->members().at(0), nullptr);
}

// The runner's built-in problems: how they are chosen, refused and scored, and that every shipped
// example improves on its initial population.
#include "problems/ProblemEval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <vendil/framework/State.h>
#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

#include "support/Capture.h"
#include "support/TempFile.h"

namespace vendil {
namespace {

const char* const bitString = "<BitString><Entry key=\"size\">8</Entry></BitString>";
const char* const binary =
    "<Binary><Entry key=\"lbound\">-1</Entry><Entry key=\"ubound\">1</Entry>"
    "<Entry key=\"dimension\">2</Entry></Binary>";
const char* const floatingPoint =
    "<FloatingPoint><Entry key=\"lbound\">-1 -2 -3</Entry><Entry key=\"ubound\">1</Entry>"
    "<Entry key=\"dimension\">3</Entry></FloatingPoint>";
const char* const tree =
    "<Tree><Entry key=\"functionset\">+ *</Entry><Entry key=\"terminalset\">X</Entry></Tree>";

struct Prepared {
  std::shared_ptr<State> state;
  std::shared_ptr<ProblemEval> evaluator;
  bool initialized;
};

Prepared prepare(const std::string& path) {
  Prepared prepared{std::make_shared<State>(), std::make_shared<ProblemEval>(), false};
  prepared.state->useTrace(nullptr);
  prepared.state->useEvaluator(prepared.evaluator);
  prepared.initialized = prepared.state->initialize(path);
  return prepared;
}

// The same from a configuration with this genotype and these registry entries, a population of 4 and
// one generation.
Prepared prepare(const std::string& genotype, const std::string& registry) {
  const testsupport::TempFile file("problem.xml",
                                   "<Vendil><Genotype>" + genotype + "</Genotype><Registry>" + registry +
                                       "<Entry key=\"population.size\">4</Entry>" +
                                       "<Entry key=\"term.maxgen\">1</Entry></Registry></Vendil>");
  return prepare(file.path());
}

struct ChoiceCase {
  const char* genotype;
  const char* problem;  // empty: let the genotype choose
  const char* expected;
};

class ProblemChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ProblemChoice, FollowsTheParameterOrTheGenotypeKind) {
  const ChoiceCase& c = GetParam();
  const std::string registry =
      *c.problem ? std::string("<Entry key=\"problem\">") + c.problem + "</Entry>" : std::string();
  const Prepared prepared = prepare(c.genotype, registry);
  ASSERT_TRUE(prepared.initialized);
  EXPECT_EQ(prepared.evaluator->problemName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProblemChoice,
    testing::Values(ChoiceCase{bitString, "", "onemax"}, ChoiceCase{binary, "", "sphere"},
                    ChoiceCase{binary, "rastrigin", "rastrigin"}, ChoiceCase{tree, "", "regression"},
                    ChoiceCase{floatingPoint, "", "sphere"},
                    ChoiceCase{floatingPoint, "schwefel", "schwefel"}, ChoiceCase{binary, "ackley", "ackley"},
                    ChoiceCase{bitString, "onemax", "onemax"}));

struct RefusalCase {
  const char* genotype;
  const char* problem;
  const char* message;
};

class ProblemRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ProblemRefusal, FailsInitializationWithOneLine) {
  const RefusalCase& c = GetParam();
  testsupport::Capture errors(std::cerr);
  const Prepared prepared =
      prepare(c.genotype, std::string("<Entry key=\"problem\">") + c.problem + "</Entry>");
  EXPECT_FALSE(prepared.initialized);
  EXPECT_EQ(errors.text(), std::string(c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Mismatches, ProblemRefusal,
    testing::Values(
        RefusalCase{bitString, "sphere",
                    "Error: problem \"sphere\" needs a Binary or FloatingPoint genotype, but genotype 0 is "
                    "BitString"},
        RefusalCase{floatingPoint, "regression",
                    "Error: problem \"regression\" needs a Tree genotype, but genotype 0 is FloatingPoint"},
        RefusalCase{tree, "onemax",
                    "Error: problem \"onemax\" needs a BitString genotype, but genotype 0 is Tree"},
        RefusalCase{
            binary, "knapsack",
            "Error: unknown problem \"knapsack\" (known: onemax, sphere, rastrigin, regression, rosenbrock, "
            "ackley, griewank, schwefel, zdt1, zdt2, zdt3, zdt4, zdt6, dtlz1, dtlz2, constr, command)"},
        RefusalCase{"<Tree><Entry key=\"functionset\">+</Entry><Entry key=\"terminalset\">Y</Entry></Tree>",
                    "regression", "Error: problem \"regression\" needs the terminal X in Tree.terminalset"}));

TEST(ProblemScores, AreTheProblemsFormulas) {
  Prepared prepared = prepare(binary, "<Entry key=\"problem\">rastrigin</Entry>");
  ASSERT_TRUE(prepared.initialized);
  auto individual = std::make_shared<Individual>();
  auto genotype = std::make_shared<Binary>();
  genotype->realValues = {0.0, 1.0};
  individual->push_back(genotype);
  const FitnessP rastrigin = prepared.evaluator->evaluate(individual);
  EXPECT_NEAR(rastrigin->value, 1.0, 1e-12);  // 20 + 0 - 10 + 1 - 10
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMin>(rastrigin), nullptr);

  prepared = prepare(bitString, "");
  ASSERT_TRUE(prepared.initialized);
  auto bits = std::make_shared<BitString>(5);
  bits->bits = {true, false, true, true, false};
  individual->front() = bits;
  const FitnessP ones = prepared.evaluator->evaluate(individual);
  EXPECT_EQ(ones->value, 3.0);
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMax>(ones), nullptr);
}

TEST(ProblemScores, TheBenchmarkFunctionsTakeTheirKnownValues) {
  const double pi = std::acos(-1.0);
  const struct {
    double (*function)(const std::vector<double>&);
    std::vector<double> x;
    double value;
  } cases[] = {
      {sphere, {0, 0, 0}, 0},
      {sphere, {1, -2}, 5},
      {rastrigin, {0, 0}, 0},
      {rastrigin, {0, 1}, 1},
      {rosenbrock, {1, 1, 1, 1}, 0},
      {rosenbrock, {0, 0}, 1},
      {rosenbrock, {-1, 1}, 4},
      {ackley, {0, 0, 0}, 0},
      {ackley, {1, 1}, 20 - 20 * std::exp(-0.2)},
      {griewank, {0, 0}, 0},
      {griewank, {2 * pi}, 4 * pi * pi / 4000},
      {schwefel, {420.968746, 420.968746, 420.968746}, 0},
      {schwefel, {0}, 418.98288727243369},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.function(c.x), c.value, 1e-9) << c.x.size() << " variables, first " << c.x.front();
  }
}

TEST(ProblemScores, ARealProblemScoresTheValuesOfAFloatingPointGenotype) {
  Prepared prepared = prepare(floatingPoint, "<Entry key=\"problem\">rosenbrock</Entry>");
  ASSERT_TRUE(prepared.initialized);
  auto individual = std::make_shared<Individual>();
  auto genotype = std::make_shared<FloatingPoint>();
  genotype->values = {-1.0, 1.0, 1.0};
  individual->push_back(genotype);
  const FitnessP fitness = prepared.evaluator->evaluate(individual);
  EXPECT_EQ(fitness->value, 4.0);
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMin>(fitness), nullptr);
}

// The shipped examples: each run must end better than the best individual it started from.
class ShippedExample : public testing::TestWithParam<const char*> {};

TEST_P(ShippedExample, ImprovesOnItsInitialPopulation) {
  const std::string path = std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + GetParam() + ".xml";
  const Prepared prepared = prepare(path);
  ASSERT_TRUE(prepared.initialized);
  FitnessP initialBest;
  for (const IndividualP& individual : *prepared.state->population()->front()) {
    const FitnessP fitness = prepared.evaluator->evaluate(individual);
    if (!initialBest || fitness->outranks(initialBest)) initialBest = fitness;
  }
  ASSERT_TRUE(prepared.state->run());
  const FitnessP best = prepared.state->hallOfFame()->members().front()->fitness;
  EXPECT_TRUE(best->outranks(initialBest)) << best->value << " vs " << initialBest->value;
  if (std::string(GetParam()) == "onemax") {
    EXPECT_GE(best->value, 0.9 * 64);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedExample,
                         testing::Values("onemax", "sphere", "rastrigin", "regression", "generational"));

}  // namespace
}  // namespace vendil

// The problems of several objectives: their formulas at points of their known fronts, their refusals,
// and the shipped examples of several objectives.
#include "problems/MultiObjectiveProblems.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Pareto.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>

#include "support/Capture.h"
#include "support/TempFile.h"

namespace vendil {
namespace {

using Formula = std::vector<double> (*)(const std::vector<double>&);

std::vector<double> dtlz1Of3(const std::vector<double>& x) { return dtlz1(x, 3); }
std::vector<double> dtlz2Of3(const std::vector<double>& x) { return dtlz2(x, 3); }

TEST(MultiObjectiveProblems, ReachTheirKnownFrontsWhereTheyShould) {
  struct Case {
    const char* name;
    Formula formula;
    std::vector<double> x;
    std::vector<double> objectives;
  };
  const Case table[] = {
      {"zdt1", zdt1, {0.25, 0, 0}, {0.25, 0.5}},
      {"zdt1 off the front", zdt1, {0.25, 0.5, 0.5}, {0.25, 5.5 * (1 - std::sqrt(0.25 / 5.5))}},
      {"zdt2", zdt2, {0.5, 0, 0}, {0.5, 0.75}},
      {"zdt3", zdt3, {0.1, 0, 0}, {0.1, 1 - std::sqrt(0.1)}},
      {"zdt4", zdt4, {0.25, 0, 0}, {0.25, 0.5}},
      {"zdt4 on a local front", zdt4, {0.25, 1, 0}, {0.25, 2 * (1 - std::sqrt(0.25 / 2))}},
      {"zdt6", zdt6, {0, 0, 0}, {1, 0}},
      {"dtlz1", dtlz1Of3, {0.5, 0.5, 0.5, 0.5}, {0.125, 0.125, 0.25}},
      {"dtlz2", dtlz2Of3, {0, 1, 0.5, 0.5}, {0, 1, 0}},
      {"dtlz2 off the front", dtlz2Of3, {0, 0, 1, 1}, {1.5, 0, 0}},
      {"constr", constr, {0.5, 2}, {0.5, 6}},
  };
  for (const Case& c : table) {
    const std::vector<double> objectives = c.formula(c.x);
    ASSERT_EQ(objectives.size(), c.objectives.size()) << c.name;
    for (std::size_t m = 0; m < objectives.size(); ++m) {
      EXPECT_NEAR(objectives[m], c.objectives[m], 1e-12) << c.name << ", objective " << m + 1;
    }
  }
  EXPECT_EQ(constrViolation({0.5, 2}), 0);
  EXPECT_NEAR(constrViolation({0.2, 3}), 1.2 + 2.2, 1e-12);
}

// The known front of zdt1, sampled finely, has very nearly the hypervolume 2/3 against (1, 1).
TEST(MultiObjectiveProblems, TheSampledFrontOfZdt1MeasuresTwoThirds) {
  std::vector<std::vector<double>> points;
  for (int i = 0; i <= 1000; ++i) {
    points.push_back(zdt1({i / 1000.0, 0}));
  }
  const double volume = hypervolume(points, {1, 1});
  EXPECT_LT(volume, 2.0 / 3);
  EXPECT_GT(volume, 2.0 / 3 - 1e-3);
}

std::string realVector(const std::string& dimension, const std::string& lower, const std::string& upper) {
  return "<FloatingPoint><Entry key=\"dimension\">" + dimension + "</Entry><Entry key=\"lbound\">" + lower +
         "</Entry><Entry key=\"ubound\">" + upper + "</Entry></FloatingPoint>";
}

struct Prepared {
  std::shared_ptr<State> state = std::make_shared<State>();
  std::shared_ptr<ProblemEval> evaluator = std::make_shared<ProblemEval>();
  bool initialized = false;
};

void prepare(Prepared& prepared, const std::string& path) {
  prepared.state->useTrace(nullptr);
  prepared.state->useEvaluator(prepared.evaluator);
  prepared.initialized = prepared.state->initialize(path);
}

TEST(MultiObjectiveProblems, RefuseVectorsThatDoNotFitInOneLine) {
  struct Case {
    std::string genotype;
    std::string registry;
    const char* message;
  };
  const Case table[] = {
      {realVector("1", "0", "1"), "<Entry key=\"problem\">zdt1</Entry>",
       "Error: problem \"zdt1\" needs at least 2 variables, not 1"},
      {realVector("3", "0", "1 1 1.5"), "<Entry key=\"problem\">zdt2</Entry>",
       "Error: problem \"zdt2\" needs variable 3 within [0, 1], not [0, 1.5]"},
      {realVector("3", "-5", "5"), "<Entry key=\"problem\">zdt4</Entry>",
       "Error: problem \"zdt4\" needs variable 1 within [0, 1], not [-5, 5]"},
      {realVector("2", "0", "1"), "<Entry key=\"problem\">dtlz2</Entry>",
       "Error: problem \"dtlz2\" needs at least 3 variables, not 2"},
      {realVector("4", "0", "1"), "<Entry key=\"problem\">dtlz1</Entry><Entry key=\"dtlz.objectives\">1</Entry>",
       "Error: dtlz.objectives must be at least 2, not 1"},
      {realVector("2", "0", "1"), "<Entry key=\"problem\">constr</Entry>",
       "Error: problem \"constr\" needs variable 1 within [0.1, 1], not [0, 1]"},
  };
  for (const Case& c : table) {
    const testsupport::TempFile file("problem.xml", "<Vendil><Genotype>" + c.genotype + "</Genotype><Registry>" +
                                                        c.registry + "</Registry></Vendil>");
    testsupport::Capture errors(std::cerr);
    Prepared prepared;
    prepare(prepared, file.path());
    EXPECT_FALSE(prepared.initialized) << c.message;
    EXPECT_EQ(errors.text(), std::string(c.message) + "\n");
  }
}

// Each shipped example of several objectives ends with a front that measures more than its initial
// population did, against its own reference point.
class ShippedFrontExample : public testing::TestWithParam<const char*> {};

TEST_P(ShippedFrontExample, EndsWithABetterFrontThanItBegan) {
  const std::string path = std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + GetParam() + ".xml";
  Prepared prepared;
  prepare(prepared, path);
  ASSERT_TRUE(prepared.initialized);
  const std::vector<double>& reference = prepared.state->statistics()->reference;
  ASSERT_FALSE(reference.empty());
  std::vector<IndividualP> initial;
  for (const IndividualP& individual : *prepared.state->population()->front()) {
    initial.push_back(individual->clone());
    initial.back()->fitness = prepared.evaluator->evaluate(individual);
  }
  ASSERT_TRUE(prepared.state->run());
  ASSERT_TRUE(prepared.state->hallOfFame()->holdsFront());
  const double before = hypervolumeOf(scoresOf(initial), reference);
  const double after = hypervolumeOf(scoresOf(prepared.state->hallOfFame()->members()), reference);
  EXPECT_GT(after, before);
  EXPECT_GT(after, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedFrontExample, testing::Values("zdt1", "dtlz2", "constr"));

}  // namespace
}  // namespace vendil

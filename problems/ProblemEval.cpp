#include "problems/ProblemEval.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace vendil {
namespace {

const char* const problemKey = "problem";
const char* const regressionTerminal = "X";
constexpr int regressionPoints = 20;

struct ProblemInfo {
  const char* name;
  ProblemEval::Problem problem;
  const char* genotype;  // the genotype kind the problem scores
};

constexpr ProblemInfo problems[] = {
    {"onemax", ProblemEval::Problem::OneMax, "BitString"},
    {"sphere", ProblemEval::Problem::Sphere, "Binary"},
    {"rastrigin", ProblemEval::Problem::Rastrigin, "Binary"},
    {"regression", ProblemEval::Problem::Regression, "Tree"},
};

const ProblemInfo* findProblem(const std::string& name) {
  for (const ProblemInfo& info : problems) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

// The first problem listed for a genotype kind is that kind's default.
const ProblemInfo* defaultProblem(const std::string& genotype) {
  for (const ProblemInfo& info : problems) {
    if (genotype == info.genotype) return &info;
  }
  return nullptr;
}

bool hasTerminal(const Tree& tree, const std::string& name) {
  if (!tree.primitiveSet) return false;
  const auto& terminals = tree.primitiveSet->terminalSet;
  return std::any_of(terminals.begin(), terminals.end(),
                     [&](const TerminalP& terminal) { return terminal->name == name; });
}

FitnessP makeFitness(bool maximise, double value) {
  FitnessP fitness = maximise ? FitnessP(std::make_shared<FitnessMax>()) : std::make_shared<FitnessMin>();
  fitness->value = value;
  return fitness;
}

double countSetBits(const BitString& genotype) {
  return static_cast<double>(std::count(genotype.bits.begin(), genotype.bits.end(), true));
}

double sphere(const Binary& genotype) {
  double sum = 0.0;
  for (double x : genotype.realValues) sum += x * x;
  return sum;
}

double rastrigin(const Binary& genotype) {
  const double twoPi = 2.0 * std::acos(-1.0);
  double sum = 10.0 * static_cast<double>(genotype.realValues.size());
  for (double x : genotype.realValues) sum += x * x - 10.0 * std::cos(twoPi * x);
  return sum;
}

double squaredErrors(Tree& tree) {
  double sum = 0.0;
  for (int i = 0; i < regressionPoints; ++i) {
    const double x = -1.0 + 2.0 * i / (regressionPoints - 1);
    tree.bindTerminal(regressionTerminal, x);
    const double error = tree.execute() - regressionTarget(x);
    sum += error * error;
  }
  return sum;
}

}  // namespace

double regressionTarget(double x) { return x * x * x * x + x * x * x + x * x + x; }

void ProblemEval::declareParameters(const StateP& state) {
  state->registry()->declare(problemKey, std::make_shared<std::string>(), ParamText);
}

bool ProblemEval::initialize(const StateP& state) {
  const GenotypeP& genotype = state->genotypes().front();
  const std::string& chosen = state->registry()->get<std::string>(problemKey);
  const ProblemInfo* info = chosen.empty() ? defaultProblem(genotype->name) : findProblem(chosen);
  if (info == nullptr) {
    if (chosen.empty()) {
      std::cerr << "Error: no built-in problem scores a " << genotype->name << " genotype" << std::endl;
    } else {
      std::cerr << "Error: unknown problem \"" << chosen
                << "\" (known: onemax, sphere, rastrigin, regression)" << std::endl;
    }
    return false;
  }
  if (genotype->name != info->genotype) {
    std::cerr << "Error: problem \"" << info->name << "\" needs a " << info->genotype
              << " genotype, but genotype 0 is " << genotype->name << std::endl;
    return false;
  }
  if (info->problem == Problem::Regression &&
      !hasTerminal(static_cast<const Tree&>(*genotype), regressionTerminal)) {
    std::cerr << "Error: problem \"regression\" needs the terminal " << regressionTerminal
              << " in Tree.terminalset" << std::endl;
    return false;
  }
  problem_ = info->problem;
  return true;
}

FitnessP ProblemEval::evaluate(const IndividualP& individual) {
  Genotype& genotype = *individual->front();
  switch (problem_) {
    case Problem::OneMax:
      return makeFitness(true, countSetBits(static_cast<BitString&>(genotype)));
    case Problem::Sphere:
      return makeFitness(false, sphere(static_cast<Binary&>(genotype)));
    case Problem::Rastrigin:
      return makeFitness(false, rastrigin(static_cast<Binary&>(genotype)));
    case Problem::Regression:
      return makeFitness(false, squaredErrors(static_cast<Tree&>(genotype)));
  }
  return nullptr;
}

}  // namespace vendil

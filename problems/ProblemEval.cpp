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
const char* const pointsKey = "regression.points";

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

double squaredErrors(Tree& tree, std::uint32_t points) {
  double sum = 0.0;
  for (std::uint32_t i = 0; i < points; ++i) {
    const double x = -1.0 + 2.0 * i / (points - 1);
    tree.bindTerminal(regressionTerminal, x);
    const double error = tree.execute() - regressionTarget(x);
    sum += error * error;
  }
  return sum;
}

// A set whose terminals are copies of the set's, with the same names and values.
PrimitiveSetP withOwnTerminals(const PrimitiveSet& set) {
  auto own = std::make_shared<PrimitiveSet>(set);
  for (TerminalP& terminal : own->terminalSet) {
    terminal = std::make_shared<Terminal>(*terminal);
  }
  return own;
}

// A copy of the tree in which each terminal of the shared set is replaced by the own set's terminal
// at the same place.
Tree overTerminals(const Tree& tree, const PrimitiveSet& shared, const PrimitiveSetP& own) {
  Tree local(tree);
  local.primitiveSet = own;
  for (NodeP& node : local.nodes) {
    for (std::size_t t = 0; t < shared.terminalSet.size(); ++t) {
      if (node->primitive == shared.terminalSet[t]) {
        // Nodes are shared with other trees and never changed: the node is replaced.
        auto replacement = std::make_shared<Node>(*node);
        replacement->primitive = own->terminalSet[t];
        node = std::move(replacement);
        break;
      }
    }
  }
  return local;
}

}  // namespace

double regressionTarget(double x) { return x * x * x * x + x * x * x + x * x + x; }

void ProblemEval::declareParameters(const StateP& state) {
  state->registry()->declare(problemKey, std::make_shared<std::string>(), ParamText);
  state->registry()->declare(pointsKey, std::make_shared<std::uint32_t>(20), ParamUnsigned);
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
  points_ = state->registry()->get<std::uint32_t>(pointsKey);
  if (info->problem == Problem::Regression && points_ < 2) {
    std::cerr << "Error: " << pointsKey << " must be at least 2, not " << points_ << std::endl;
    return false;
  }
  problem_ = info->problem;
  if (problem_ == Problem::Regression) {
    sharedTerminals_ = static_cast<const Tree&>(*genotype).primitiveSet;
  }
  return true;
}

EvaluateOpP ProblemEval::threadCopy() const {
  if (problem_ != Problem::Regression) {
    return nullptr;
  }
  auto copy = std::make_shared<ProblemEval>(*this);
  copy->ownTerminals_ = withOwnTerminals(*sharedTerminals_);
  return copy;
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
    case Problem::Regression: {
      auto& tree = static_cast<Tree&>(genotype);
      if (ownTerminals_) {
        Tree local = overTerminals(tree, *sharedTerminals_, ownTerminals_);
        return makeFitness(false, squaredErrors(local, points_));
      }
      return makeFitness(false, squaredErrors(tree, points_));
    }
  }
  return nullptr;
}

}  // namespace vendil

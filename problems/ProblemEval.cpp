/*
 * Scores individuals by one problem, picked by its name or by the kind of genotype 0, and holds
 * the table those names come from. ProblemEval makes an instance of each listed problem in
 * declareParameters, picks one by its place in the table in initialize, and from then on passes
 * evaluations to it. The calls must come in that order, because evaluating goes through a pointer
 * that initialize sets. A problem of one value supplies valueOf and a direction, and ValueProblem
 * turns the number into a new fitness or rewrites the old one. The benchmark functions are plain
 * functions of a vector, made into problems by a template.
 */
#include "problems/ProblemEval.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

#include "problems/CommandProblem.h"
#include "problems/MultiObjectiveProblems.h"

namespace vendil {
namespace {

const char* const problemKey = "problem";
const char* const regressionTerminal = "X";
const char* const pointsKey = "regression.points";

// A tree without a primitive set counts as having no terminals, so initialize can refuse it with a
// message instead of following a null pointer.
bool hasTerminal(const Tree& tree, const std::string& name) {
  if (!tree.primitiveSet) return false;
  const auto& terminals = tree.primitiveSet->terminalSet;
  return std::any_of(terminals.begin(), terminals.end(),
                     [&](const TerminalP& terminal) { return terminal->name == name; });
}

// Needs at least 2 points, since points - 1 is a divisor; Regression::initialize refuses fewer.
// Each point's value is written into the terminal the tree reads, so two threads must not run this
// over the same terminals.
double squaredErrors(Tree& tree, std::uint32_t points) {
  double sum = 0.0;
  for (std::uint32_t i = 0; i < points; ++i) {
    // The product with 2.0 is a double, so the division is not a whole-number one. With 5 points,
    // i = 3 gives -1 + 6 / 4 = 0.5, and i = 4 gives exactly 1.
    const double x = -1.0 + 2.0 * i / (points - 1);
    tree.bindTerminal(regressionTerminal, x);
    const double error = tree.execute() - regressionTarget(x);
    sum += error * error;
  }
  return sum;
}

// A set whose terminals are copies of the set's, with the same names and values.
PrimitiveSetP withOwnTerminals(const PrimitiveSet& set) {
  // Copying the set copies the pointers in terminalSet, so its terminals are still the shared ones
  // until the loop replaces them.
  auto own = std::make_shared<PrimitiveSet>(set);
  for (TerminalP& terminal : own->terminalSet) {
    terminal = std::make_shared<Terminal>(*terminal);
  }
  return own;
}

// A copy of the tree in which each terminal of the shared set is replaced by the own set's terminal
// at the same place.
Tree overTerminals(const Tree& tree, const PrimitiveSet& shared, const PrimitiveSetP& own) {
  // Both sets must list their terminals in the same order, because one index t serves both. A node
  // whose primitive is shared.terminalSet[1] gets own->terminalSet[1]; a node that matches no
  // terminal stays shared with the original tree.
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

// Maximise the set bits.
class OneMax : public ValueProblem {
 public:
  OneMax() : ValueProblem(true) {}
  std::string genotypeKind() const override { return "BitString"; }
  // The cast is unchecked: it relies on ProblemEval::initialize having refused a genotype of
  // another kind. Bits 10110 score 3.
  double valueOf(Individual& individual) override {
    return static_cast<double>(static_cast<const BitString&>(*individual.front()).bits.count());
  }
};

const double twoPi = 2.0 * std::acos(-1.0);

// The real values of a Binary or FloatingPoint genotype.
const std::vector<double>& realsOf(const Genotype& genotype) {
  // The pointer form of dynamic_cast gives null for another kind, which leaves Binary as the one
  // case remaining for the unchecked cast below. The result refers to the genotype's own vector,
  // so it must not outlive the genotype.
  if (const auto* vector = dynamic_cast<const FloatingPoint*>(&genotype)) {
    return vector->values;
  }
  return static_cast<const Binary&>(genotype).realValues;
}

// Minimise a benchmark function of the real values of a Binary or FloatingPoint genotype.
template <double (*function)(const std::vector<double>&)>
class RealProblem : public ValueProblem {
 public:
  RealProblem() : ValueProblem(false) {}
  std::string genotypeKind() const override { return "Binary or FloatingPoint"; }
  // Overridden because the text of genotypeKind() here is worded for messages and equals neither
  // kind's name; the inherited comparison would accept neither.
  bool scores(const std::string& kind) const override { return kind == "Binary" || kind == "FloatingPoint"; }
  double valueOf(Individual& individual) override { return function(realsOf(*individual.front())); }
};

// Minimise the squared errors against regressionTarget at evenly spaced points of -1 ... 1.
class Regression : public ValueProblem {
 public:
  Regression() : ValueProblem(false) {}
  std::string genotypeKind() const override { return "Tree"; }
  void declareParameters(const StateP& state) override {
    state->registry()->declare(pointsKey, std::uint32_t{20});
  }
  bool initialize(const StateP& state) override {
    const auto& tree = static_cast<const Tree&>(*state->genotypes().front());
    // squaredErrors binds this terminal at every sample point, so a set without it is refused
    // before the run starts.
    if (!hasTerminal(tree, regressionTerminal)) {
      state->errors() << "Error: problem \"regression\" needs the terminal " << regressionTerminal
                      << " in Tree.terminalset" << std::endl;
      return false;
    }
    points_ = state->registry()->get<std::uint32_t>(pointsKey);
    if (points_ < 2) {
      state->errors() << "Error: " << pointsKey << " must be at least 2, not " << points_ << std::endl;
      state->registry()->markRefused(pointsKey);
      return false;
    }
    // Not null here, as hasTerminal has refused a tree without a set. threadCopy dereferences it
    // and so must come after a successful initialize.
    sharedTerminals_ = tree.primitiveSet;
    return true;
  }
  // The terminal is shared by every tree of the genotype, so a copy for another thread evaluates
  // through terminals of its own.
  EvaluateOpP threadCopy() const override {
    // The copy takes over points_ and sharedTerminals_, so it needs no initialize of its own.
    auto copy = std::make_shared<Regression>(*this);
    copy->ownTerminals_ = withOwnTerminals(*sharedTerminals_);
    return copy;
  }
  double valueOf(Individual& individual) override {
    auto& tree = static_cast<Tree&>(*individual.front());
    // A thread copy rebuilds the tree over its own terminals for each evaluation, leaving the
    // individual's tree untouched. The original skips that cost and binds the shared terminal
    // directly.
    if (ownTerminals_) {
      Tree local = overTerminals(tree, *sharedTerminals_, ownTerminals_);
      return squaredErrors(local, points_);
    }
    return squaredErrors(tree, points_);
  }

 private:
  std::uint32_t points_ = 20;
  PrimitiveSetP sharedTerminals_;  // the set of genotype 0's trees
  PrimitiveSetP ownTerminals_;     // a thread copy's terminals; empty in the original
};

std::string namesOf(const KindTable<Problem>& table) {
  std::string text;
  for (const std::string& name : table.names()) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

}  // namespace

FitnessP ValueProblem::evaluate(const IndividualP& individual) {
  return problemFitness(maximised_, valueOf(*individual));
}

// Rewritten just as problemFitness makes a fitness: valid, the value, no violation.
bool ValueProblem::evaluateInPlace(Individual& individual) {
  // Asked before valueOf runs, so a refusal costs no evaluation and leaves the old fitness as it
  // was; the caller then has evaluate to turn to.
  if (maximised_ ? !rewritable<FitnessMax>(individual.fitness)
                 : !rewritable<FitnessMin>(individual.fitness)) {
    return false;
  }
  const double value = valueOf(individual);
  Fitness& fitness = *individual.fitness;
  fitness.valid = true;
  fitness.value = value;
  fitness.violation = 0.0;
  return true;
}

FitnessP problemFitness(bool maximise, double value) {
  // One branch is converted to FitnessP by hand because pointers to FitnessMax and FitnessMin have
  // no common type for the conditional to take.
  FitnessP fitness = maximise ? FitnessP(std::make_shared<FitnessMax>()) : std::make_shared<FitnessMin>();
  fitness->value = value;
  return fitness;
}

// For example, 0.5 gives 0.0625 + 0.125 + 0.25 + 0.5 = 0.9375, while -1 and 0 both give 0.
double regressionTarget(double x) { return x * x * x * x + x * x * x + x * x + x; }

double sphere(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return sum;
}

double rastrigin(const std::vector<double>& x) {
  // Starting at 10 per variable cancels the -10 cos(0) that each variable adds at the origin. The
  // single variable 1 scores 10 + 1 - 10 = 1.
  double sum = 10.0 * static_cast<double>(x.size());
  for (double v : x) sum += v * v - 10.0 * std::cos(twoPi * v);
  return sum;
}

double rosenbrock(const std::vector<double>& x) {
  double sum = 0.0;
  // Written as i + 1 < size because size() - 1 would wrap round for an empty vector. Fewer than
  // two variables score 0; (0, 0) scores 1.
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double valley = x[i + 1] - x[i] * x[i];
    sum += 100.0 * valley * valley + (1.0 - x[i]) * (1.0 - x[i]);
  }
  return sum;
}

double ackley(const std::vector<double>& x) {
  double squares = 0.0;
  double cosines = 0.0;
  for (double v : x) {
    squares += v * v;
    cosines += std::cos(twoPi * v);
  }
  // An empty vector would make both quotients 0 / 0, so at least one variable is needed. At the
  // origin the terms are -20 - e + 20 + e, which is 0 within rounding.
  const double n = static_cast<double>(x.size());
  return -20.0 * std::exp(-0.2 * std::sqrt(squares / n)) - std::exp(cosines / n) + 20.0 + std::exp(1.0);
}

double griewank(const std::vector<double>& x) {
  double sum = 0.0;
  double product = 1.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i] * x[i] / 4000.0;
    // Counting from i + 1 keeps the first divisor at 1 rather than 0.
    product *= std::cos(x[i] / std::sqrt(static_cast<double>(i + 1)));
  }
  return 1.0 + sum - product;
}

double schwefel(const std::vector<double>& x) {
  // The constant makes the minimum at x[i] = 420.968746... 0 to within 1e-9 per variable.
  constexpr double perVariable = 418.98288727243369;
  double sum = perVariable * static_cast<double>(x.size());
  // The absolute value gives negative variables a real root. Two zeros score about 837.97; nothing
  // here bounds the variables, and far enough out the sum can fall below 0.
  for (double v : x) sum -= v * std::sin(std::sqrt(std::abs(v)));
  return sum;
}

KindTable<Problem>& problemKinds() {
  // Built on the first call and kept, so problems added by a host stay for later calls. Moving an
  // entry can change a default: sphere serves Binary and FloatingPoint because it stands before
  // the other problems that score them.
  static KindTable<Problem> table = [] {
    KindTable<Problem> kinds;
    kinds.add("onemax", [] { return std::make_shared<OneMax>(); });
    kinds.add("sphere", [] { return std::make_shared<RealProblem<sphere>>(); });
    kinds.add("rastrigin", [] { return std::make_shared<RealProblem<rastrigin>>(); });
    kinds.add("regression", [] { return std::make_shared<Regression>(); });
    kinds.add("rosenbrock", [] { return std::make_shared<RealProblem<rosenbrock>>(); });
    kinds.add("ackley", [] { return std::make_shared<RealProblem<ackley>>(); });
    kinds.add("griewank", [] { return std::make_shared<RealProblem<griewank>>(); });
    kinds.add("schwefel", [] { return std::make_shared<RealProblem<schwefel>>(); });
    addMultiObjectiveProblems(kinds);
    kinds.add("command", [] { return std::make_shared<CommandProblem>(); });
    return kinds;
  }();
  return table;
}

void ProblemEval::declareParameters(const StateP& state) {
  state->registry()->declare(problemKey, std::string());
  // Cleared so that a repeated call keeps problems_[i] the instance of the i-th name, which
  // initialize counts on. A host's problems must be in the table by now, or their names would have
  // no instance here.
  problems_.clear();
  for (const std::string& name : problemKinds().names()) {
    problems_.push_back(problemKinds().make(name));
    problems_.back()->declareParameters(state);
  }
}

bool ProblemEval::initialize(const StateP& state) {
  const GenotypeP& genotype = state->genotypes().front();
  const std::string& chosen = state->registry()->get<std::string>(problemKey);
  const std::vector<std::string> names = problemKinds().names();
  // The number of names stands for "none found" and also keeps the loop going. For a FloatingPoint
  // genotype and no name, onemax does not fit, sphere at index 1 does, and the loop stops there.
  std::size_t found = names.size();
  for (std::size_t i = 0; i < names.size() && found == names.size(); ++i) {
    const bool fits = chosen.empty()
                          ? problems_[i]->choosableByDefault() && problems_[i]->scores(genotype->name)
                          : names[i] == chosen;
    found = fits ? i : found;
  }
  if (found == names.size()) {
    if (chosen.empty()) {
      state->errors() << "Error: no built-in problem scores a " << genotype->name << " genotype" << std::endl;
    } else {
      state->errors() << "Error: unknown problem \"" << chosen << "\" (known: " << namesOf(problemKinds())
                      << ")" << std::endl;
      state->registry()->markRefused(problemKey);
    }
    return false;
  }
  const std::shared_ptr<Problem>& problem = problems_[found];
  // A named problem was matched by its name alone, so its fit to the genotype is checked here,
  // where the message can say which kind it needs.
  if (!problem->scores(genotype->name)) {
    state->errors() << "Error: problem \"" << names[found] << "\" needs a " << problem->genotypeKind()
                    << " genotype, but genotype 0 is " << genotype->name << std::endl;
    return false;
  }
  // The members below are set after this succeeds, so a failed initialize leaves no half-made
  // choice.
  if (!problem->initialize(state)) {
    return false;
  }
  problem_ = problem;
  command_ = std::dynamic_pointer_cast<CommandProblem>(problem);
  chosen_ = names[found];
  return true;
}

EvaluateOpP ProblemEval::threadCopy() const {
  // Null is passed on when the chosen problem gives no copy.
  EvaluateOpP own = problem_->threadCopy();
  if (!own) {
    return nullptr;
  }
  auto copy = std::make_shared<ProblemEval>(*this);
  copy->problem_ = std::move(own);
  // Taken anew from the copied problem; the pointer carried over by the copy would send this
  // thread's batches to the original's command.
  copy->command_ = std::dynamic_pointer_cast<CommandProblem>(copy->problem_);
  return copy;
}

FitnessP ProblemEval::evaluate(const IndividualP& individual) { return problem_->evaluate(individual); }

bool ProblemEval::evaluateInPlace(Individual& individual) { return problem_->evaluateInPlace(individual); }

std::vector<FitnessP> ProblemEval::evaluateBatch(const std::vector<IndividualP>& batch) {
  if (command_) {
    return command_->evaluateBatch(batch);
  }
  std::vector<FitnessP> fitnesses;
  // One fitness per individual, in the order of the batch.
  for (const IndividualP& individual : batch) {
    fitnesses.push_back(problem_->evaluate(individual));
  }
  return fitnesses;
}

}  // namespace vendil

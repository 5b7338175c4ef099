/*
 * Evaluates an expression by recursion over the tree's prefix-ordered nodes. Functions pull each
 * argument through nextArgument, which advances the tree's shared currentNode and executes the
 * node there, so the cursor ends on the last node of the evaluated subtree. Tree::execute resets
 * the cursor to 0 before starting the root.
 */
#include <vendil/genotypes/tree/Primitive.h>

#include <cmath>
#include <utility>

#include <vendil/genotypes/tree/Tree.h>

namespace vendil {

Primitive::Primitive(std::string primitiveName, std::int32_t arguments)
    : name(std::move(primitiveName)), argumentCount(arguments) {}

void Primitive::evaluateNextArgument(double& result, Tree& tree) {
  // The cursor still stands on the calling function or on the previous argument's last node, so it
  // must step first: "- x y" visits 0, 1, 2.
  ++tree.currentNode;
  tree.nodes[tree.currentNode]->primitive->execute(result, tree);
}

double Primitive::nextArgument(Tree& tree) {
  double value = 0.0;
  evaluateNextArgument(value, tree);
  return value;
}

Add::Add() : Primitive("+", 2) {}

void Add::execute(double& result, Tree& tree) {
  const double a = nextArgument(tree);
  const double b = nextArgument(tree);
  result = a + b;
}

Sub::Sub() : Primitive("-", 2) {}

void Sub::execute(double& result, Tree& tree) {
  // Separate statements keep the operands in order; C++ may evaluate the two calls of a single
  // expression either way round.
  const double a = nextArgument(tree);
  const double b = nextArgument(tree);
  result = a - b;
}

Mul::Mul() : Primitive("*", 2) {}

void Mul::execute(double& result, Tree& tree) {
  const double a = nextArgument(tree);
  const double b = nextArgument(tree);
  result = a * b;
}

Div::Div() : Primitive("/", 2) {}

void Div::execute(double& result, Tree& tree) {
  const double a = nextArgument(tree);
  const double b = nextArgument(tree);
  // A NaN divisor fails the comparison too and yields 1.0.
  result = std::fabs(b) > 1e-9 ? a / b : 1.0;
}

Sin::Sin() : Primitive("sin", 1) {}

void Sin::execute(double& result, Tree& tree) { result = std::sin(nextArgument(tree)); }

Cos::Cos() : Primitive("cos", 1) {}

void Cos::execute(double& result, Tree& tree) { result = std::cos(nextArgument(tree)); }

Terminal::Terminal(std::string terminalName) : Primitive(std::move(terminalName), 0) {}

void Terminal::execute(double& result, Tree&) { result = value; }

}  // namespace vendil

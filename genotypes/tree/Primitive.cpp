/*
 * Evaluates an expression tree stored as a flat list of nodes, each function ahead of its
 * arguments. A function's execute fetches its arguments through evaluateNextArgument, which moves
 * the tree's currentNode forward and runs the node found there, so the recursion itself finds
 * where each subtree ends. currentNode must stand on the starting node when evaluation begins.
 */
#include "genotypes/tree/Primitive.h"

#include <cmath>
#include <utility>

#include "genotypes/tree/Tree.h"

namespace vendil {

Primitive::Primitive(std::string name, std::int32_t argumentCount)
    : name(std::move(name)), argumentCount(argumentCount) {}

void Primitive::evaluateNextArgument(double& result, Tree& tree) {
  ++tree.currentNode;
  tree.nodes[tree.currentNode]->primitive->execute(result, tree);
}

Add::Add() : Primitive("+", 2) {}

void Add::execute(double& result, Tree& tree) {
  double a = 0.0;
  double b = 0.0;
  evaluateNextArgument(a, tree);
  evaluateNextArgument(b, tree);
  result = a + b;
}

Sub::Sub() : Primitive("-", 2) {}

// The first argument fetched is the left one: the nodes - * x y z give x * y - z.
void Sub::execute(double& result, Tree& tree) {
  double a = 0.0;
  double b = 0.0;
  evaluateNextArgument(a, tree);
  evaluateNextArgument(b, tree);
  result = a - b;
}

Mul::Mul() : Primitive("*", 2) {}

void Mul::execute(double& result, Tree& tree) {
  double a = 0.0;
  double b = 0.0;
  evaluateNextArgument(a, tree);
  evaluateNextArgument(b, tree);
  result = a * b;
}

Div::Div() : Primitive("/", 2) {}

void Div::execute(double& result, Tree& tree) {
  double a = 0.0;
  double b = 0.0;
  evaluateNextArgument(a, tree);
  evaluateNextArgument(b, tree);
  // A divisor within 1e-9 of zero gives 1, so 5 / 0 is 1; a NaN divisor fails the comparison and
  // gives 1 too.
  result = std::fabs(b) > 1e-9 ? a / b : 1.0;
}

Sin::Sin() : Primitive("sin", 1) {}

void Sin::execute(double& result, Tree& tree) {
  double a = 0.0;
  evaluateNextArgument(a, tree);
  result = std::sin(a);
}

Cos::Cos() : Primitive("cos", 1) {}

void Cos::execute(double& result, Tree& tree) {
  double a = 0.0;
  evaluateNextArgument(a, tree);
  result = std::cos(a);
}

Terminal::Terminal(std::string name) : Primitive(std::move(name), 0) {}

void Terminal::execute(double& result, Tree&) { result = value; }

}  // namespace vendil

#pragma once
/// @file
/// What a tree node computes: the six catalogue functions and the named terminals.
#include <cstdint>
#include <memory>
#include <string>

namespace vendil {

class Tree;

/// What a tree node computes: a function of its arguments, or a terminal.
class Primitive {
 public:
  /// A primitive of that name taking that many arguments.
  Primitive(std::string primitiveName, std::int32_t arguments);
  virtual ~Primitive() = default;
  /// Computes this node's value; the tree's currentNode is at this node and moves past its subtree.
  virtual void execute(double& result, Tree& tree) = 0;
  /// Evaluates the argument that starts at the next node of the tree.
  void evaluateNextArgument(double& result, Tree& tree);
  /// The same, as a value; callers sequence the calls, since arguments are read in tree order.
  double nextArgument(Tree& tree);

  /// The name in a function or terminal set.
  std::string name;
  /// Arguments taken (0 for a terminal).
  std::int32_t argumentCount;
};

/// Shared ownership of a Primitive.
using PrimitiveP = std::shared_ptr<Primitive>;

/// "+": the sum of two arguments.
class Add : public Primitive {
 public:
  Add();
  void execute(double& result, Tree& tree) override;
};

/// "-": the first argument less the second.
class Sub : public Primitive {
 public:
  Sub();
  void execute(double& result, Tree& tree) override;
};

/// "*": the product of two arguments.
class Mul : public Primitive {
 public:
  Mul();
  void execute(double& result, Tree& tree) override;
};

/// Protected division: a divisor within 1e-9 of zero yields 1.0.
class Div : public Primitive {
 public:
  Div();
  void execute(double& result, Tree& tree) override;
};

/// "sin": the sine of one argument.
class Sin : public Primitive {
 public:
  Sin();
  void execute(double& result, Tree& tree) override;
};

/// "cos": the cosine of one argument.
class Cos : public Primitive {
 public:
  Cos();
  void execute(double& result, Tree& tree) override;
};

/// A named input of the expression; its value is shared by every tree of the genotype index.
class Terminal : public Primitive {
 public:
  /// A terminal of that name, valued 0.
  explicit Terminal(std::string terminalName);
  void execute(double& result, Tree& tree) override;

  /// The value the terminal gives.
  double value = 0.0;
};

/// Shared ownership of a Terminal.
using TerminalP = std::shared_ptr<Terminal>;

}  // namespace vendil

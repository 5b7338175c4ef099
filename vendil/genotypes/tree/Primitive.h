#pragma once
// What a tree node computes: the six catalogue functions and the named terminals.
#include <cstdint>
#include <memory>
#include <string>

namespace vendil {

class Tree;

class Primitive {
 public:
  Primitive(std::string name, std::int32_t argumentCount);
  virtual ~Primitive() = default;
  // Computes this node's value; the tree's currentNode is at this node and moves past its subtree.
  virtual void execute(double& result, Tree& tree) = 0;
  // Evaluates the argument that starts at the next node of the tree.
  void evaluateNextArgument(double& result, Tree& tree);
  // The same, as a value; callers sequence the calls, since arguments are read in tree order.
  double nextArgument(Tree& tree);

  std::string name;
  std::int32_t argumentCount;
};

using PrimitiveP = std::shared_ptr<Primitive>;

class Add : public Primitive {
 public:
  Add();
  void execute(double& result, Tree& tree) override;
};

class Sub : public Primitive {
 public:
  Sub();
  void execute(double& result, Tree& tree) override;
};

class Mul : public Primitive {
 public:
  Mul();
  void execute(double& result, Tree& tree) override;
};

// Protected division: a divisor within 1e-9 of zero yields 1.0.
class Div : public Primitive {
 public:
  Div();
  void execute(double& result, Tree& tree) override;
};

class Sin : public Primitive {
 public:
  Sin();
  void execute(double& result, Tree& tree) override;
};

class Cos : public Primitive {
 public:
  Cos();
  void execute(double& result, Tree& tree) override;
};

// A named input of the expression; its value is shared by every tree of the genotype index.
class Terminal : public Primitive {
 public:
  explicit Terminal(std::string name);
  void execute(double& result, Tree& tree) override;

  double value = 0.0;
};

using TerminalP = std::shared_ptr<Terminal>;

}  // namespace vendil

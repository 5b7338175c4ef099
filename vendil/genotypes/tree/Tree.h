#pragma once
/// @file
/// The expression-tree genotype: nodes in prefix order over a primitive set shared by every tree
/// of one genotype index.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <vendil/genotypes/Genotype.h>
#include <vendil/genotypes/tree/Primitive.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>

namespace vendil {

/// One node of a tree. Nodes may be shared between a tree and its copies, so a node in a complete
/// tree is never changed.
struct Node {
  std::uint32_t size = 0;   ///< number of descendants
  std::uint32_t depth = 0;  ///< distance from the root; the root has the tree's startDepth
  /// What the node computes.
  PrimitiveP primitive;
};

/// Shared ownership of a Node.
using NodeP = std::shared_ptr<Node>;

/// An expression tree over a set of functions and terminals, kept as its nodes in prefix order.
class Tree : public Genotype {
 public:
  Tree();
  /// Builds the index's primitive set if none exists yet, then a full or grown tree. False, with one
  /// line on standard error, when the sets or the depth limits are unusable.
  bool initialize(const StateP& state) override;
  /// Shares the node objects and the primitive set with this tree.
  GenotypeP copy() const override;
  std::vector<CrossoverOpP> crossoverOperators() override;
  std::vector<MutationOpP> mutationOperators() override;
  /// Declares ".maxdepth" 5, ".mindepth" 2, ".functionset" and ".terminalset" (empty).
  void declareParameters(const StateP& state) override;
  std::uint64_t estimateBytes(const StateP& state, std::string* setting) const override;
  /// Element "Tree": attribute "size" (the node count), text of the primitives' names in prefix order.
  void write(XmlElement& element) const override;
  /// The same with the names apart, one space between them, so that no terminal name can run into
  /// the next.
  void writeExact(XmlElement& element) const override;
  /// Reads either element back against this tree's primitive set: the names, apart or run together,
  /// must spell one whole tree of its primitives, no deeper than the depth limits allow.
  bool read(const XmlElement& element) override;

  /// The value of the expression for the terminals' current values.
  double execute();
  /// Sets the value of the first terminal of that name, for every tree of the genotype index; a name
  /// the trees lack is one line on the context's error sink (standard error for a tree of no context).
  void bindTerminal(const std::string& terminalName, double value);
  /// Appends a node in prefix order.
  void addNode(const NodeP& node);
  /// Build the subtree of a new node at the given depth; return its number of nodes.
  std::uint32_t buildFull(const PrimitiveSetP& set, std::uint32_t depth);
  /// The same, with nodes drawn from functions and terminals alike before the depth limit.
  std::uint32_t buildGrow(const PrimitiveSetP& set, std::uint32_t depth);
  /// Recomputes size and depth of every node from the primitives' argument counts.
  void recomputeSizesAndDepths();

  std::vector<NodeP> nodes;  ///< prefix order
  /// The depth of the root.
  std::uint32_t startDepth = 0;
  /// "<name>.maxdepth": the deepest a tree may grow.
  std::uint32_t maxDepth = 0;
  /// "<name>.mindepth": the depth an initial tree reaches at least.
  std::uint32_t minDepth = 0;
  std::uint32_t currentNode = 0;  ///< cursor of evaluation and of the shape walks
  /// The functions and terminals of the genotype index.
  PrimitiveSetP primitiveSet;

 private:
  /// The genotype in use of this tree's index, which keeps the index's primitive set.
  Tree& homeTree(const State& state);
  /// Reads the two sets from the registry; empty, with one line on standard error, when unusable.
  PrimitiveSetP readPrimitiveSet(State& state) const;
  /// Writes the reason to standard error when the depth limits allow no tree that can be built.
  bool depthsUsable(std::ostream& errors) const;
  std::uint32_t buildSubtree(PrimitiveSet& set, std::uint32_t depth, bool grow);
  PrimitiveP choosePrimitive(PrimitiveSet& set, std::uint32_t depth, bool grow) const;
  std::uint32_t sizeFromCurrentNode();
  void depthFromCurrentNode(std::uint32_t depth);
  void writeNames(XmlElement& element, const char* separator) const;
  std::string prefixText(const char* separator = "") const;
};

}  // namespace vendil

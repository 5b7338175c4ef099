#pragma once
// Trees written by hand for the tree tests, and a check of the shape invariants of any tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vendil/genotypes/tree/PrimitiveSet.h>
#include <vendil/genotypes/tree/Tree.h>

namespace testsupport {

// The terminal of that name in the set, appended to it when it is new.
inline vendil::TerminalP terminalOf(vendil::PrimitiveSet& set, const std::string& name) {
  for (const vendil::TerminalP& terminal : set.terminalSet) {
    if (terminal->name == name) {
      return terminal;
    }
  }
  auto terminal = std::make_shared<vendil::Terminal>(name);
  set.appendTerminal(terminal);
  return terminal;
}

// A complete tree from its primitives' names in prefix order: names of known functions are
// functions, every other name a terminal of the set.
inline std::shared_ptr<vendil::Tree> treeOf(const vendil::PrimitiveSetP& set,
                                            const std::vector<std::string>& words,
                                            std::uint32_t maxDepth = 5) {
  auto tree = std::make_shared<vendil::Tree>();
  tree->primitiveSet = set;
  tree->maxDepth = maxDepth;
  tree->minDepth = 2;
  for (const std::string& word : words) {
    auto node = std::make_shared<vendil::Node>();
    const auto known = set->knownFunctions.find(word);
    node->primitive = known != set->knownFunctions.end() ? known->second : terminalOf(*set, word);
    tree->addNode(node);
  }
  tree->recomputeSizesAndDepths();
  return tree;
}

inline std::string prefixOf(const vendil::Tree& tree) {
  std::string text;
  for (const vendil::NodeP& node : tree.nodes) {
    text += node->primitive->name;
  }
  return text;
}

// Checks size and depth of the subtree at p against an independent walk; returns its end.
inline std::size_t expectSubtreeShape(const vendil::Tree& tree, std::size_t p, std::uint32_t depth) {
  if (p >= tree.nodes.size()) {
    ADD_FAILURE() << "an argument runs past the end of the node list";
    return tree.nodes.size();
  }
  const vendil::Node& node = *tree.nodes[p];
  EXPECT_EQ(node.depth, depth) << "node " << p;
  std::size_t next = p + 1;
  for (std::int32_t i = 0; i < node.primitive->argumentCount; ++i) {
    next = expectSubtreeShape(tree, next, depth + 1);
  }
  EXPECT_EQ(node.size, next - p - 1) << "node " << p;
  return next;
}

inline void expectConsistentShape(const vendil::Tree& tree) {
  ASSERT_FALSE(tree.nodes.empty());
  EXPECT_EQ(expectSubtreeShape(tree, 0, tree.startDepth), tree.nodes.size());
}

inline std::uint32_t deepestOf(const vendil::Tree& tree) {
  std::uint32_t deepest = 0;
  for (const vendil::NodeP& node : tree.nodes) {
    deepest = std::max(deepest, node->depth);
  }
  return deepest;
}

}  // namespace testsupport

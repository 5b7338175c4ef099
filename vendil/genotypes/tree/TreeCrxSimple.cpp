#include <vendil/genotypes/tree/TreeCrxSimple.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/tree/Tree.h>

namespace vendil {

namespace {

// Nodes are shared with other trees and never changed, so the child gets nodes of its own.
void appendFreshNodes(Tree& child, const std::vector<NodeP>& from, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    auto node = std::make_shared<Node>();
    node->primitive = from[i]->primitive;
    child.addNode(node);
  }
}

std::uint32_t deepestIn(const Tree& tree, std::size_t root) {
  const std::size_t end = root + tree.nodes[root]->size + 1;
  std::uint32_t deepest = 0;
  for (std::size_t i = root; i < end; ++i) {
    deepest = std::max(deepest, tree.nodes[i]->depth);
  }
  return deepest;
}

}  // namespace

bool TreeCrxSimple::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  // A child that is also a parent loses its nodes below, so it is crossed from copies.
  const bool fromCopies = child == parent1 || child == parent2;
  const GenotypeP firstSource = fromCopies ? parent1->copy() : parent1;
  const GenotypeP secondSource = fromCopies ? parent2->copy() : parent2;
  const auto& first = static_cast<const Tree&>(*firstSource);
  const auto& second = static_cast<const Tree&>(*secondSource);
  auto& target = static_cast<Tree&>(*child);
  target.nodes.clear();
  const auto m = static_cast<std::int32_t>(first.nodes.size());
  const auto f = static_cast<std::int32_t>(second.nodes.size());

  std::size_t a = 0;
  std::size_t b = 0;
  // The point in first is drawn before the point in second; a graft too deep is drawn again.
  // The root of first with any terminal of second always fits, so the loop ends.
  for (bool accepted = false; !accepted;) {
    a = static_cast<std::size_t>(state->randomizer()->drawInteger(0, m - 1));
    b = static_cast<std::size_t>(state->randomizer()->drawInteger(0, f - 1));
    target.maxDepth = first.maxDepth;
    target.minDepth = first.minDepth;
    target.startDepth = first.startDepth;
    const std::uint32_t height = deepestIn(second, b) - second.nodes[b]->depth;
    accepted = first.nodes[a]->depth + height <= target.maxDepth;
  }

  appendFreshNodes(target, first.nodes, 0, a);
  appendFreshNodes(target, second.nodes, b, b + second.nodes[b]->size + 1);
  appendFreshNodes(target, first.nodes, a + first.nodes[a]->size + 1, first.nodes.size());
  target.recomputeSizesAndDepths();
  return true;
}

}  // namespace vendil

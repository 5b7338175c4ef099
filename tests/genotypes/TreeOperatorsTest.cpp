/*
 * Checks subtree crossover and argument-reordering mutation on trees stored as node handles in
 * prefix order. A test builds trees from words, installs a scripted random source whose answers
 * fix the chosen points, runs the operator and compares the prefix text of the result. The
 * recorded ranges show what was asked for, and expectConsistentShape checks the tree after the
 * change. Scripts are used up as they are drawn, so a repeated run needs a new one. One crossover
 * test uses a seeded generator instead and lets children replace their parents over many rounds.
 */
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Context.h"
#include "support/Trees.h"
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/tree/Primitive.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/genotypes/tree/TreeCrxSimple.h>
#include <vendil/genotypes/tree/TreeMutSimple.h>

namespace vendil {
namespace {

using testsupport::bound;
using testsupport::deepestOf;
using testsupport::expectConsistentShape;
using testsupport::makeState;
using testsupport::prefixOf;
using testsupport::Range;
using testsupport::script;
using testsupport::treeOf;
using Words = std::vector<std::string>;

// A three-argument function, so that the order of takes shows beyond a plain swap.
class Triple : public Primitive {
 public:
  Triple() : Primitive("T", 3) {}
  void execute(double& result, Tree& tree) override {
    double ignored = 0.0;
    evaluateNextArgument(result, tree);
    evaluateNextArgument(ignored, tree);
    evaluateNextArgument(ignored, tree);
  }
};

// Registers T under the name the word lists use, so that treeOf can build a node from the word
// "T".
PrimitiveSetP setWithTriple() {
  auto set = std::make_shared<PrimitiveSet>();
  set->knownFunctions["T"] = std::make_shared<Triple>();
  return set;
}

// Looks for common handles, not equal contents: two trees that read the same share nothing as long
// as their nodes are separate objects.
bool sharesANode(const Tree& child, const Tree& parent) {
  const std::set<NodeP> theirs(parent.nodes.begin(), parent.nodes.end());
  for (const NodeP& node : child.nodes) {
    if (theirs.count(node) != 0) {
      return true;
    }
  }
  return false;
}

// Puts no separator between the words, to match what prefixOf returns: "+", "X", "Y" becomes
// "+XY".
std::string joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) {
    text += word;
  }
  return text;
}

struct Crossing {
  Words first;
  Words second;
  std::uint32_t maxDepth;
  // Taken in pairs, the point in the first parent and then the point in the second, both as prefix
  // positions. A refused pair is followed by another pair.
  std::vector<std::int32_t> draws;
  std::string child;
};

TEST(TreeCrxSimple, GraftsTheSubtreeOfTheSecondParentAtThePointInTheFirst) {
  // In the second case point 1 is X in the first parent and point 2 is sin X in the second, so + X
  // Y becomes + sin X Y. In the third, point 0 brings the whole second parent in place of Y.
  const std::vector<Crossing> cases = {
      {{"X"}, {"Y"}, 5, {0, 0}, "Y"},
      {{"+", "X", "Y"}, {"*", "Y", "sin", "X"}, 5, {1, 2}, "+sinXY"},
      {{"+", "X", "Y"}, {"*", "Y", "sin", "X"}, 5, {2, 0}, "+X*YsinX"},
      // The point 0 replaces all of the first parent.
      {{"+", "X", "Y"}, {"*", "Y", "sin", "X"}, 5, {0, 2}, "sinX"},
      // Y lies at depth 2 and sin X is one level high: refused at depth limit 2, then X for X.
      {{"+", "X", "sin", "Y"}, {"sin", "X"}, 2, {3, 0, 1, 1}, "+XsinY"},
  };
  for (const Crossing& c : cases) {
    auto state = makeState();
    auto draws = script(state, c.draws);
    auto crossover = bound<TreeCrxSimple>(state);
    auto set = std::make_shared<PrimitiveSet>();
    auto first = treeOf(set, c.first, c.maxDepth);
    // The second parent gets depth limit 9 and the child starts with 7, so the checks on maxDepth
    // and minDepth below show that the child takes its limits from the first parent.
    first->minDepth = 1;
    auto second = treeOf(set, c.second, 9);
    auto child = treeOf(set, {"Z"}, 7);
    EXPECT_TRUE(crossover.mate(first, second, child));
    EXPECT_EQ(prefixOf(*child), c.child);
    EXPECT_TRUE(draws->exhausted());
    // Steps by two because the ranges come in the same pairs as the draws. Both are inclusive and
    // span the whole tree, also when a pair is drawn again after a refusal.
    for (std::size_t i = 0; i < draws->ranges.size(); i += 2) {
      EXPECT_EQ(draws->ranges[i], Range(0, static_cast<std::int32_t>(c.first.size()) - 1));
      EXPECT_EQ(draws->ranges[i + 1], Range(0, static_cast<std::int32_t>(c.second.size()) - 1));
    }
    EXPECT_EQ(child->maxDepth, c.maxDepth);
    EXPECT_EQ(child->minDepth, 1u);
    expectConsistentShape(*child);
    EXPECT_FALSE(sharesANode(*child, *first));
    EXPECT_FALSE(sharesANode(*child, *second));
    EXPECT_EQ(prefixOf(*first), joined(c.first)) << "a parent is never changed";
    EXPECT_EQ(prefixOf(*second), joined(c.second));
  }
}

TEST(TreeCrxSimple, AChildThatIsAParentGetsWhatASeparateChildWould) {
  const Words first = {"+", "X", "cos", "Y"};
  const Words second = {"-", "sin", "Y", "X"};
  // Point 2 of the first parent is cos Y and point 1 of the second is sin Y, which gives + X sin
  // Y.
  const std::vector<std::int32_t> draws = {2, 1};
  auto set = std::make_shared<PrimitiveSet>();
  auto state = makeState();
  auto crossover = bound<TreeCrxSimple>(state);

  script(state, draws);
  auto separate = treeOf(set, {"Z"});
  crossover.mate(treeOf(set, first), treeOf(set, second), separate);
  ASSERT_EQ(prefixOf(*separate), "+XsinY");

  // The first mate used up the script, so the same answers are installed again. The parents are
  // rebuilt too, since the child overwrites one of them here.
  script(state, draws);
  auto parent1 = treeOf(set, first);
  crossover.mate(parent1, treeOf(set, second), parent1);
  EXPECT_EQ(prefixOf(*parent1), prefixOf(*separate));
  expectConsistentShape(*parent1);

  script(state, draws);
  auto parent2 = treeOf(set, second);
  crossover.mate(treeOf(set, first), parent2, parent2);
  EXPECT_EQ(prefixOf(*parent2), prefixOf(*separate));
  expectConsistentShape(*parent2);
}

TEST(TreeCrxSimple, ChildrenOfInitialisedTreesStayWithinTheDepthLimit) {
  auto state = makeState();
  Registry& registry = *state->registry();
  // The limits and primitive names must be in the registry before declareParameters, so that the
  // trees are built with these and not with defaults.
  registry.declare("Tree.maxdepth", std::uint32_t(4));
  registry.declare("Tree.functionset", std::string("+ - sin"));
  registry.declare("Tree.terminalset", std::string("X Y"));
  Tree prototype;
  prototype.declareParameters(state);
  state->useGenotype(std::make_shared<Tree>(prototype));
  state->useRandomizer(std::make_shared<SimpleRandomizer>(5));
  std::vector<std::shared_ptr<Tree>> trees;
  for (int i = 0; i < 6; ++i) {
    trees.push_back(std::static_pointer_cast<Tree>(state->genotypes()[0]->copy()));
    ASSERT_TRUE(trees.back()->initialize(state));
  }
  auto crossover = bound<TreeCrxSimple>(state);
  for (int round = 0; round < 200; ++round) {
    // A reference to the slot in the list, so the assignment at the end of the round puts the
    // child in its parent's place and later rounds cross trees that were crossed before.
    auto& first = trees[static_cast<std::size_t>(round) % trees.size()];
    // With six trees, round * 7 + 3 lands three slots after round, so the second parent is a
    // different tree from the first: round 0 takes 0 and 3, round 4 takes 4 and 1.
    const auto& second = trees[static_cast<std::size_t>(round * 7 + 3) % trees.size()];
    const std::string before = prefixOf(*second);
    auto child = std::static_pointer_cast<Tree>(first->copy());
    crossover.mate(first, second, child);
    EXPECT_LE(deepestOf(*child), 4u);
    expectConsistentShape(*child);
    EXPECT_EQ(prefixOf(*second), before) << "a parent is never changed";
    first = child;
  }
}

struct Permutation {
  Words tree;
  // The first draw picks a node by prefix position; then comes one draw per argument, choosing
  // among those not yet taken.
  std::vector<std::int32_t> draws;
  std::string after;
  std::vector<Range> ranges;
};

TEST(TreeMutSimple, ReordersTheArgumentsOfTheDrawnNodeInTheReverseOfTheTakes) {
  // For + X Y the draws 0, 0, 0 pick the root, take X, then Y, and lay them down in reverse as Y
  // X; 0, 1, 0 takes Y first and so restores the old order. A terminal ends after the first draw,
  // while a single argument still costs a draw from the range 0 to 0.
  const std::vector<Permutation> cases = {
      {{"+", "X", "Y"}, {0, 0, 0}, "+YX", {{0, 2}, {0, 1}, {0, 0}}},
      {{"+", "X", "Y"}, {0, 1, 0}, "+XY", {{0, 2}, {0, 1}, {0, 0}}},
      {{"+", "X", "Y"}, {1}, "+XY", {{0, 2}}},
      {{"sin", "X"}, {0, 0}, "sinX", {{0, 1}, {0, 0}}},
      {{"*", "+", "X", "Y", "sin", "Z"}, {0, 0, 0}, "*sinZ+XY", {{0, 5}, {0, 1}, {0, 0}}},
      {{"*", "+", "X", "Y", "sin", "Z"}, {1, 0, 0}, "*+YXsinZ", {{0, 5}, {0, 1}, {0, 0}}},
      // Takes sin B, then C, then A: the last taken comes first.
      {{"T", "A", "sin", "B", "C"}, {0, 1, 1, 0}, "TACsinB", {{0, 4}, {0, 2}, {0, 1}, {0, 0}}},
  };
  for (const Permutation& c : cases) {
    auto state = makeState();
    auto draws = script(state, c.draws);
    auto mutation = bound<TreeMutSimple>(state);
    auto tree = treeOf(setWithTriple(), c.tree);
    EXPECT_TRUE(mutation.mutate(tree));
    EXPECT_EQ(prefixOf(*tree), c.after);
    EXPECT_EQ(draws->ranges, c.ranges) << c.after;
    expectConsistentShape(*tree);
  }
}

TEST(TreeMutSimple, MovesNodeHandlesWithoutChangingAnyNode) {
  auto state = makeState();
  script(state, {0, 0, 0});
  auto mutation = bound<TreeMutSimple>(state);
  auto original = treeOf(std::make_shared<PrimitiveSet>(), {"-", "cos", "X", "Y"});
  // The copy holds the same node handles as the original, so a mutation that altered a node in
  // place would also show in the original.
  auto mutated = std::static_pointer_cast<Tree>(original->copy());
  mutation.mutate(mutated);
  EXPECT_EQ(prefixOf(*mutated), "-YcosX");
  EXPECT_EQ(prefixOf(*original), "-cosXY");
  expectConsistentShape(*original);
  // Y moved from position 3 to 1 and cos from 1 to 2. Comparing handles shows that the nodes
  // themselves moved and were not recreated.
  EXPECT_EQ(mutated->nodes[1], original->nodes[3]);
  EXPECT_EQ(mutated->nodes[2], original->nodes[1]);
}

}  // namespace
}  // namespace vendil

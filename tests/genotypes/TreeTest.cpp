/*
 * Exercises the tree genotype through its life: parameters, initialisation, evaluation, writing
 * and reading back, copying and operators. Tests that need a context call useTree to register the
 * settings and then freshTree for a copy to initialise; the others build trees directly on a
 * hand-made primitive set. Where a shape must be exact, script fixes the random draws in advance,
 * so a test depends on how many draws are made and in which order. Trees of one index share a
 * primitive set, and with it the values bound to terminals.
 */
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/Trees.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/tree/PrimitiveSet.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/genotypes/tree/TreeCrxSimple.h>
#include <vendil/genotypes/tree/TreeMutSimple.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::bound;
using testsupport::deepestOf;
using testsupport::elementOf;
using testsupport::expectConsistentShape;
using testsupport::makeState;
using testsupport::prefixOf;
using testsupport::Range;
using testsupport::reparsed;
using testsupport::script;
using testsupport::treeOf;
using testsupport::writtenBy;

struct TreeSettings {
  // Names separated by white space. They are only judged when a tree is initialised, so useTree
  // accepts unusable words too.
  std::string functions;
  std::string terminals;
  // The root has depth 0, so a limit of 5 allows six levels of nodes.
  std::uint32_t maxDepth = 5;
  std::uint32_t minDepth = 2;
};

// Puts a tree in use with the settings as its parameters, as a host would; returns its index.
std::uint32_t useTree(const StateP& state, const TreeSettings& s) {
  // Taken before useGenotype adds the tree, so that the parameters are filed under the position
  // the tree is about to get.
  const auto index = static_cast<std::uint32_t>(state->genotypes().size());
  Registry& registry = *state->registry();
  // These go in before declareParameters, which must leave existing values standing; otherwise
  // every tree would end up with the empty default sets.
  registry.declare("Tree.maxdepth", std::uint32_t(s.maxDepth), index);
  registry.declare("Tree.mindepth", std::uint32_t(s.minDepth), index);
  registry.declare("Tree.functionset", std::string(s.functions), index);
  registry.declare("Tree.terminalset", std::string(s.terminals), index);
  Tree prototype;
  prototype.genotypeIndex = index;
  prototype.declareParameters(state);
  return state->useGenotype(std::make_shared<Tree>(prototype));
}

// A fresh copy of the tree in use, as the context and the individuals initialise them.
std::shared_ptr<Tree> freshTree(const StateP& state, std::uint32_t index = 0) {
  // The state holds base pointers, hence the cast. Working on a copy leaves the prototype without
  // nodes of its own, so several trees can be drawn from one useTree call.
  return std::static_pointer_cast<Tree>(state->genotypes()[index]->copy());
}

// No state stands behind this set, so a tree built on it reports its errors to std::cerr.
PrimitiveSetP handMadeSet() { return std::make_shared<PrimitiveSet>(); }

TEST(TreeParameters, DeclaresDepthLimitsAndEmptySets) {
  auto state = makeState();
  Tree prototype;
  // An index above 0 shows up in the keys: the type checks below ask for the name with 1 appended.
  prototype.genotypeIndex = 1;
  prototype.declareParameters(state);
  const Registry& registry = *state->registry();
  EXPECT_EQ(registry.get<std::uint32_t>("Tree.maxdepth", 1), 5u);
  EXPECT_EQ(registry.get<std::uint32_t>("Tree.mindepth", 1), 2u);
  EXPECT_EQ(registry.get<std::string>("Tree.functionset", 1), "");
  EXPECT_EQ(registry.get<std::string>("Tree.terminalset", 1), "");
  EXPECT_EQ(registry.typeOf("Tree.maxdepth1"), ParamUnsigned);
  EXPECT_EQ(registry.typeOf("Tree.terminalset1"), ParamText);
}

TEST(TreeInitialize, AFullTreeOfTheDefaultsHasSixtyThreeNodesAndIsTraced) {
  std::ostringstream trace;
  auto state = makeState(&trace);
  useTree(state, {"+ *", "X"});
  // The method draw (0: full), then one draw per node in prefix order.
  auto draws = script(state, std::vector<std::int32_t>(64, 0));
  auto tree = freshTree(state);
  ASSERT_TRUE(tree->initialize(state));
  // Depths 0 to 5 of a two-argument tree hold 1 + 2 + 4 + 8 + 16 + 32 nodes. With the method draw
  // that makes 64, the whole script.
  ASSERT_EQ(tree->nodes.size(), 63u);
  EXPECT_TRUE(draws->exhausted());
  EXPECT_EQ(draws->ranges[0], Range(0, 1));
  EXPECT_EQ(draws->ranges[1], Range(0, 1)) << "root drawn among the two functions";
  // Draws 1 to 5 pick the functions down the left edge at depths 0 to 4, so draw 6 is the first at
  // depth 5. A list of one entry still costs a draw.
  EXPECT_EQ(draws->ranges[6], Range(0, 0)) << "first terminal drawn among the one terminal";
  expectConsistentShape(*tree);
  for (const NodeP& node : tree->nodes) {
    EXPECT_EQ(node->primitive->argumentCount == 0, node->depth == 5);
  }
  EXPECT_EQ(trace.str(), prefixOf(*tree) + "\n");
}

TEST(TreeInitialize, EveryTreeKeepsItsFunctionsAndTerminalsWithinTheLimits) {
  auto state = makeState();
  useTree(state, {"+ * sin", "X Y"});
  for (std::int32_t seed = 1; seed <= 40; ++seed) {
    state->useRandomizer(std::make_shared<SimpleRandomizer>(seed));
    auto tree = freshTree(state);
    ASSERT_TRUE(tree->initialize(state));
    expectConsistentShape(*tree);
    // The smallest shape is a chain such as sin sin X: two functions forced by the minimum depth
    // of 2, then one terminal.
    EXPECT_GE(tree->nodes.size(), 3u) << "functions at depths 0 and 1 at least";
    for (const NodeP& node : tree->nodes) {
      const bool function = node->primitive->argumentCount > 0;
      EXPECT_LE(node->depth, 5u);
      if (node->depth < 2) {
        EXPECT_TRUE(function) << "seed " << seed;
      }
      if (node->depth == 5) {
        EXPECT_FALSE(function) << "seed " << seed;
      }
    }
  }
}

TEST(TreeInitialize, AMaximumDepthOfZeroStillGrowsDownToTheMinimumDepth) {
  struct Case {
    std::int32_t method;
    std::string prefix;
  };
  for (const Case& c : {Case{0, "X"}, Case{1, "++XX+XX"}}) {
    auto state = makeState();
    useTree(state, {"+", "X", 0, 2});
    // The first value picks the method, the rest the nodes. Method 0 stops at the maximum depth at
    // once and leaves a lone X. Method 1 puts functions at depths 0 and 1 whatever the maximum
    // says, which takes 1 + 2 + 4 = 7 node draws.
    script(state, {c.method, 0, 0, 0, 0, 0, 0, 0});
    auto tree = freshTree(state);
    ASSERT_TRUE(tree->initialize(state));
    EXPECT_EQ(prefixOf(*tree), c.prefix);
    expectConsistentShape(*tree);
  }
}

TEST(TreeInitialize, RefusesUnusableSetsAndDepthLimitsWithOneLine) {
  struct Case {
    TreeSettings settings;
    std::string message;
  };
  // Size is judged by the full tree of the function with the most arguments, down to the deeper of
  // the two limits. For + at depth 20 that is 2^21 - 1 = 2097151 nodes, over 1048576. In the last
  // case the maximum of 5 would pass, but the minimum of 20 does not, and + counts although sin
  // comes first. A set of sin alone only makes chains, so there the limit on levels decides.
  const std::vector<Case> cases = {
      {{"", "X"}, "Tree: Empty function set!\n"},
      {{" \t ", "X"}, "Tree: Empty function set!\n"},
      {{"+", ""}, "Tree: Empty terminal set!\n"},
      {{"+ abs", "X"}, "Tree.functionset: \"abs\" is not one of the functions + - * / sin cos\n"},
      {{"sin", "X", 1001, 2}, "Tree.maxdepth: 1001 is deeper than the 1000 levels a tree may have\n"},
      {{"+", "X", 30, 2}, "Tree.maxdepth: 30 allows trees of more than 1048576 nodes\n"},
      {{"+", "X", 20, 0}, "Tree.maxdepth: 20 allows trees of more than 1048576 nodes\n"},
      {{"sin +", "X", 5, 20}, "Tree.mindepth: 20 allows trees of more than 1048576 nodes\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream trace;
    auto state = makeState(&trace);
    useTree(state, c.settings);
    auto tree = freshTree(state);
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(tree->initialize(state));
    EXPECT_EQ(errors.text(), c.message);
    // A refusal must come before any node is made or traced, so the caller never sees half a tree.
    EXPECT_TRUE(tree->nodes.empty());
    EXPECT_EQ(trace.str(), "");
  }
}

TEST(TreeInitialize, NamesTheIndexedKeyOfALaterTree) {
  auto state = makeState();
  useTree(state, {"+", "X"});
  // The first tree has index 0 and uses the plain key; this one has index 1, which the message
  // must show so that the user finds the right entry.
  const std::uint32_t second = useTree(state, {"cos abs", "X"});
  testsupport::Capture errors(std::cerr);
  EXPECT_FALSE(freshTree(state, second)->initialize(state));
  EXPECT_EQ(errors.text(), "Tree.functionset1: \"abs\" is not one of the functions + - * / sin cos\n");
}

TEST(TreeInitialize, AcceptsTheDeepestChainOfOneArgumentFunctions) {
  auto state = makeState();
  useTree(state, {"sin cos", "X", 1000, 2});
  // One method draw, 1000 functions and the closing terminal. Value 0 picks the first function
  // each time, so the chain is sin throughout.
  script(state, std::vector<std::int32_t>(1002, 0));
  auto tree = freshTree(state);
  ASSERT_TRUE(tree->initialize(state));
  EXPECT_EQ(tree->nodes.size(), 1001u);
  tree->bindTerminal("X", 1.0);
  double expected = 1.0;
  // Starts from the terminal and works outwards, the same order in which the nested calls of the
  // tree are worked out.
  for (int i = 0; i < 1000; ++i) {
    expected = std::sin(expected);
  }
  EXPECT_DOUBLE_EQ(tree->execute(), expected);
}

TEST(TreeInitialize, AcceptsLimitsWhoseFullTreeHasExactlyTheLargestSize) {
  // A full tree of + down to depth 19 has 2^20 - 1 nodes; this one grows a lone terminal.
  auto state = makeState();
  useTree(state, {"+", "X", 19, 0});
  // The first 1 chooses the growing method. The second picks entry 1 of the primitives + and X,
  // which a minimum depth of 0 allows at the root.
  script(state, {1, 1});
  auto tree = freshTree(state);
  ASSERT_TRUE(tree->initialize(state));
  EXPECT_EQ(prefixOf(*tree), "X");
}

TEST(TreeInitialize, ARefusedSetIsReadAgainOnceTheParametersAreMended) {
  auto state = makeState();
  useTree(state, {"", "X"});
  {
    testsupport::Capture refusal(std::cerr);
    EXPECT_FALSE(freshTree(state)->initialize(state));
  }
  // A refused set must not stay with the prototype, or the copy made next would carry it and never
  // look at the mended words.
  state->registry()->assign("Tree.functionset", std::string("-"));
  auto tree = freshTree(state);
  EXPECT_TRUE(tree->initialize(state));
  ASSERT_NE(tree->primitiveSet, nullptr);
  EXPECT_EQ(tree->primitiveSet->functionCount(), 1u);
}

TEST(TreeInitialize, LaterTreesOfTheIndexShareTheSetAndReadNoWords) {
  auto state = makeState();
  useTree(state, {"+ sin", "X Y"});
  auto first = freshTree(state);
  ASSERT_TRUE(first->initialize(state));
  // Empty words would be refused if they were read again, so the success of the second tree proves
  // that it uses the set already built.
  state->registry()->assign("Tree.functionset", std::string(""));
  auto second = freshTree(state);
  testsupport::Capture errors(std::cerr);
  EXPECT_TRUE(second->initialize(state));
  EXPECT_EQ(errors.text(), "");
  EXPECT_EQ(second->primitiveSet, first->primitiveSet);
  // The first initialisation also hands its set to the prototype in the state, and copies made
  // from then on bring it along.
  EXPECT_EQ(std::static_pointer_cast<Tree>(state->genotypes()[0])->primitiveSet, first->primitiveSet);
}

TEST(TreeExecute, EvaluatesTheExpressionForTheBoundValues) {
  struct Case {
    std::vector<std::string> words;
    double x;
    double y;
    double value;
  };
  const std::vector<Case> cases = {
      {{"+", "*", "X", "X", "sin", "X"}, 2.0, 0.0, 4.0 + std::sin(2.0)},
      {{"*", "+", "X", "Y", "X"}, 2.0, 3.0, 10.0},
      {{"-", "X", "Y"}, 2.0, 3.0, -1.0},
      {{"/", "X", "Y"}, 3.0, 2.0, 1.5},
      {{"cos", "-", "Y", "X"}, 1.0, 1.0, 1.0},
      {{"X"}, 7.0, 0.0, 7.0},
  };
  for (const Case& c : cases) {
    auto tree = treeOf(handMadeSet(), c.words);
    tree->bindTerminal("X", c.x);
    // Binding a name that the set lacks reports an error, so Y is bound only where a case uses it.
    // Each of those cases gives it a value other than 0.
    if (c.y != 0.0) {
      tree->bindTerminal("Y", c.y);
    }
    EXPECT_DOUBLE_EQ(tree->execute(), c.value) << prefixOf(*tree);
  }
}

TEST(TreeExecute, DivisionByAlmostZeroYieldsOne) {
  struct Case {
    double divisor;
    double value;
  };
  // The cut-off looks at the size of the divisor, not its sign: 1e-9 still counts as zero, 2e-9
  // divides normally. The dividend is 3, so a result of 1 cannot come from a real division by any
  // of these values.
  for (const Case& c : {Case{0.0, 1.0}, Case{1e-9, 1.0}, Case{-1e-9, 1.0}, Case{2e-9, 3.0 / 2e-9}}) {
    auto tree = treeOf(handMadeSet(), {"/", "A", "B"});
    tree->bindTerminal("A", 3.0);
    tree->bindTerminal("B", c.divisor);
    EXPECT_DOUBLE_EQ(tree->execute(), c.value) << "divisor " << c.divisor;
  }
}

TEST(TreeBindTerminal, BindsForEveryTreeOfTheSetAndReportsAnUnknownName) {
  auto set = handMadeSet();
  auto tree = treeOf(set, {"+", "X", "Y"});
  auto copy = std::static_pointer_cast<Tree>(tree->copy());
  tree->bindTerminal("X", 1.0);
  tree->bindTerminal("Y", 2.0);
  // The copy was made before the values were bound and still sees them, because they belong to the
  // shared set and not to one tree.
  EXPECT_EQ(copy->execute(), 3.0);

  testsupport::Capture errors(std::cerr);
  copy->bindTerminal("Z", 5.0);
  EXPECT_EQ(errors.text(), "Tree.terminalset: no terminal named \"Z\" to bind\n");
  // The failed binding leaves the earlier values as they were: 1 + 2.
  EXPECT_EQ(tree->execute(), 3.0);
}

TEST(TreeBindTerminal, AnUnknownNameOfAContextsTreeGoesToTheContextsErrorSink) {
  auto state = makeState();
  std::ostringstream sink;
  // A tree initialised from a state reports to that state's sink, unlike the hand-made one in the
  // test before, so std::cerr must stay empty.
  state->useErrors(sink);
  useTree(state, {"+", "X"});
  auto tree = freshTree(state);
  ASSERT_TRUE(tree->initialize(state));
  testsupport::Capture standardError(std::cerr);
  tree->bindTerminal("Z", 5.0);
  EXPECT_EQ(sink.str(), "Tree.terminalset: no terminal named \"Z\" to bind\n");
  EXPECT_EQ(standardError.text(), "");
}

TEST(TreeWrite, WritesTheNodeCountAndThePrefixNames) {
  struct Case {
    std::vector<std::string> words;
    const char* size;
    const char* text;
  };
  for (const Case& c : {Case{{"+", "X", "sin", "Y"}, "4", "+XsinY"}, Case{{"X"}, "1", "X"}}) {
    XmlElement element;
    treeOf(handMadeSet(), c.words)->write(element);
    EXPECT_STREQ(element.elementName(), "Tree");
    // The size is the number of nodes, not of characters: +XsinY has six characters but four
    // nodes.
    EXPECT_STREQ(element.attributeValue("size"), c.size);
    EXPECT_STREQ(element.textAt(0), c.text);
  }
}

TEST(TreeRead, BothElementsRestoreAnInitialisedTree) {
  auto state = makeState();
  useTree(state, {"+ - * / sin cos", "X Y"});
  for (std::int32_t seed = 1; seed <= 10; ++seed) {
    for (const auto writer : {&Tree::write, &Tree::writeExact}) {
      // Seeding again for each writer gives both the same original tree for a seed.
      state->useRandomizer(std::make_shared<SimpleRandomizer>(seed));
      auto original = freshTree(state);
      ASSERT_TRUE(original->initialize(state));
      // The target gets a tree of its own from the draws that follow, so reading has nodes to
      // replace and a set to look names up in.
      auto target = freshTree(state);
      ASSERT_TRUE(target->initialize(state));
      const std::string written = writtenBy(*original, writer);
      ASSERT_TRUE(target->read(reparsed(elementOf(written)))) << written;
      EXPECT_EQ(writtenBy(*target, writer), written);
      expectConsistentShape(*target);
      // Bound through the original alone; the target has the same set and so computes with the
      // same values. Equal nodes do equal arithmetic, which is why the results are compared
      // exactly.
      original->bindTerminal("X", 0.7);
      original->bindTerminal("Y", -1.3);
      const double value = original->execute();
      EXPECT_EQ(target->execute(), value) << written;
    }
  }
}

// A set of the functions and terminals, in that order.
PrimitiveSetP setOf(const std::vector<std::string>& functions, const std::vector<std::string>& terminals) {
  auto set = handMadeSet();
  for (const std::string& function : functions) {
    // Taken from the set's own catalogue; at throws for a word that is not in it, so a mistyped
    // name in a test does not go unnoticed.
    set->appendFunction(set->knownFunctions.at(function));
  }
  for (const std::string& terminal : terminals) {
    set->appendTerminal(std::make_shared<Terminal>(terminal));
  }
  return set;
}

Tree readerOf(const PrimitiveSetP& set) {
  Tree reader;
  // Reading looks names up in the set and checks the depth limit, so these are filled in by hand
  // in place of initialize.
  reader.primitiveSet = set;
  reader.maxDepth = 5;
  reader.minDepth = 2;
  return reader;
}

TEST(TreeRead, NamesRunTogetherAreSpelledAsTheOneWholeTreeTheyMake) {
  // "sinin" starts with the terminal "s" too, which leaves "inin" that no whole tree spells.
  const auto set = setOf({"sin", "+"}, {"s", "in", "x", "xx"});
  struct Case {
    const char* text;
    const char* spelled;  // the names apart
  };
  // Only a split that gives every function its arguments and leaves nothing over will do. In
  // +sinxx, taking xx as one name would leave + with a single argument; in +inxx, taking x twice
  // would leave a node too many.
  for (const Case& c : {Case{"sinin", "sin in"}, Case{"+sinxx", "+ sin x x"}, Case{"+inxx", "+ in xx"}}) {
    Tree reader = readerOf(set);
    const std::string size = std::to_string(wordsOf(c.spelled).size());
    ASSERT_TRUE(reader.read(elementOf("<Tree size=\"" + size + "\">" + c.text + "</Tree>"))) << c.text;
    EXPECT_EQ(writtenBy(reader, &Tree::writeExact), "<Tree size=\"" + size + "\">" + c.spelled + "</Tree>");
    expectConsistentShape(reader);
  }
}

TEST(TreeRead, TheExactElementKeepsNamesApartThatTheShownOneRunsTogether) {
  const auto set = setOf({"+"}, {"x", "xx"});
  // Both trees have three nodes and run together as +xxx, so the shown form cannot tell them
  // apart, even by its size.
  for (const char* spelled : {"+ x xx", "+ xx x"}) {
    Tree reader = readerOf(set);
    ASSERT_TRUE(reader.read(elementOf(std::string("<Tree size=\"3\">") + spelled + "</Tree>")));
    EXPECT_EQ(writtenBy(reader, &Tree::write), "<Tree size=\"3\">+xxx</Tree>");
    EXPECT_EQ(writtenBy(reader, &Tree::writeExact), std::string("<Tree size=\"3\">") + spelled + "</Tree>");
  }
}

TEST(TreeRead, RefusesWhatIsNoWholeTreeOfItsSetAndKeepsItsNodes) {
  const auto set = setOf({"+", "sin"}, {"X", "Y"});
  // In the chain of six sin the size of 7 is right, but X lies at depth 6, one past the reader's
  // limit.
  for (const char* text : {"<Tree size=\"3\">+XZ</Tree>",  // Z is not in the set
                           "<Tree size=\"3\">*XY</Tree>",  // nor is *
                           "<Tree size=\"2\">+X</Tree>",   // an argument short
                           "<Tree size=\"2\">XY</Tree>",   // two trees
                           "<Tree size=\"3\">+ X Y Y</Tree>",
                           "<Tree size=\"4\">+XY</Tree>",  // another node count
                           "<Tree size=\"0\"></Tree>", "<Tree>+XY</Tree>",
                           "<Tree size=\"7\">sinsinsinsinsinsinX</Tree>",  // deeper than 5
                           "<BitString size=\"3\">+XY</BitString>"}) {
    Tree reader = readerOf(set);
    // Each reader first holds a tree that none of the refused texts spells, so nodes lost or
    // replaced by a failed read would show.
    ASSERT_TRUE(reader.read(elementOf("<Tree size=\"3\">+YX</Tree>")));
    EXPECT_FALSE(reader.read(elementOf(text))) << text;
    EXPECT_EQ(prefixOf(reader), "+YX") << text;
  }
  Tree withoutSet;
  EXPECT_FALSE(withoutSet.read(elementOf("<Tree size=\"1\">X</Tree>")));
}

TEST(TreeShape, RecomputesSizesAndDepthsFromTheArgumentCounts) {
  auto tree = treeOf(handMadeSet(), {"+", "*", "X", "sin", "Y", "cos", "X"});
  for (const NodeP& node : tree->nodes) {
    // Wrong values everywhere, so that nothing left over from building the tree can satisfy the
    // checks.
    node->size = 99;
    node->depth = 42;
  }
  tree->recomputeSizesAndDepths();
  expectConsistentShape(*tree);
  // A size counts the nodes below a node without the node itself: 6 of the 7 for the root, and X,
  // sin and Y for the *.
  EXPECT_EQ(tree->nodes[0]->size, 6u);
  EXPECT_EQ(tree->nodes[1]->size, 3u);
  EXPECT_EQ(tree->nodes[4]->depth, 3u);
}

TEST(TreeCopy, SharesNodesAndSetButNotTheNodeList) {
  auto tree = treeOf(handMadeSet(), {"+", "X", "Y"});
  tree->genotypeIndex = 2;
  auto copy = std::static_pointer_cast<Tree>(tree->copy());
  EXPECT_EQ(copy->name, "Tree");
  EXPECT_EQ(copy->genotypeIndex, 2u);
  EXPECT_EQ(copy->maxDepth, tree->maxDepth);
  EXPECT_EQ(copy->primitiveSet, tree->primitiveSet);
  EXPECT_EQ(copy->nodes[1], tree->nodes[1]);

  auto state = makeState();
  script(state, {0, 0, 0});
  auto mutation = bound<TreeMutSimple>(state);
  mutation.mutate(copy);
  EXPECT_EQ(prefixOf(*copy), "+YX");
  // Both lists point at the same nodes, so an operator has to change the entries of its own list;
  // renaming a shared node would alter the other tree as well.
  EXPECT_EQ(prefixOf(*tree), "+XY");
}

TEST(TreeOperators, EveryCallMakesNewOperators) {
  Tree tree;
  // New objects on each call mean that settings given to one caller's operator do not reach
  // another's.
  EXPECT_NE(tree.crossoverOperators().front(), tree.crossoverOperators().front());
  EXPECT_NE(tree.mutationOperators().front(), tree.mutationOperators().front());
  EXPECT_NE(std::dynamic_pointer_cast<TreeCrxSimple>(tree.crossoverOperators().front()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TreeMutSimple>(tree.mutationOperators().front()), nullptr);
}

TEST(PrimitiveSet, DrawsOnceAmongTheEntriesOfTheRightList) {
  auto state = makeState();
  auto set = bound<PrimitiveSet>(state);
  set.appendFunction(set.knownFunctions.at("+"));
  set.appendTerminal(std::make_shared<Terminal>("X"));
  set.appendFunction(set.knownFunctions.at("cos"));
  set.appendTerminal(std::make_shared<Terminal>("Y"));
  // Functions and terminals were added in turn, so the primitives are + X cos Y and entry 2 is
  // cos. Were the functions listed first, entry 2 would be X.
  auto draws = script(state, {1, 0, 2});
  EXPECT_EQ(set.randomFunction()->name, "cos");
  EXPECT_EQ(set.randomTerminal()->name, "X");
  EXPECT_EQ(set.randomPrimitive()->name, "cos") << "primitives are kept in the order added";
  EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, 1}, {0, 1}, {0, 3}}));
}

TEST(PrimitiveSet, KnowsTheSixFunctionsByName) {
  PrimitiveSet set;
  ASSERT_EQ(set.knownFunctions.size(), 6u);
  for (const auto& [word, arguments] : std::vector<std::pair<std::string, std::int32_t>>{
           {"+", 2}, {"-", 2}, {"*", 2}, {"/", 2}, {"sin", 1}, {"cos", 1}}) {
    EXPECT_EQ(set.knownFunctions.at(word)->name, word);
    EXPECT_EQ(set.knownFunctions.at(word)->argumentCount, arguments);
  }
}

TEST(PrimitiveSet, ARepeatedFunctionWordIsDrawnInProportion) {
  auto state = makeState();
  useTree(state, {"sin sin +", "X"});
  auto tree = freshTree(state);
  ASSERT_TRUE(tree->initialize(state));
  PrimitiveSet& set = *tree->primitiveSet;
  EXPECT_EQ(set.functionSet[0], set.functionSet[1]) << "both words name the one catalogue object";
  // A fixed seed makes the count the same on each run.
  state->useRandomizer(std::make_shared<SimpleRandomizer>(11));
  int sines = 0;
  for (int i = 0; i < 3000; ++i) {
    sines += set.randomFunction()->name == "sin" ? 1 : 0;
  }
  // Two of the three entries are sin. The share of 3000 draws has a standard deviation of about
  // 0.009, so 0.04 leaves ample room.
  EXPECT_NEAR(sines / 3000.0, 2.0 / 3.0, 0.04);
}

}  // namespace
}  // namespace vendil

#include <vendil/genotypes/tree/Tree.h>

#include <algorithm>
#include <iostream>
#include <ostream>
#include <sstream>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/tree/TreeCrxSimple.h>
#include <vendil/genotypes/tree/TreeMutSimple.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// Beyond these the building, evaluation and shape walks, which recurse once per level, would
// exhaust the stack, and the full trees that make up half of every population would exhaust the
// memory (a node costs some 64 bytes).
constexpr std::uint32_t deepestLevel = 1000;
constexpr std::uint64_t largestTree = std::uint64_t{1} << 20;

// The node count of a full tree whose functions all take `arity` arguments, or more than
// largestTree when it exceeds that.
std::uint64_t fullTreeSize(std::uint64_t arity, std::uint32_t deepest) {
  std::uint64_t total = 0;
  std::uint64_t level = 1;
  for (std::uint32_t d = 0; d <= deepest && total <= largestTree; ++d) {
    total += level;
    level = std::min(level * arity, largestTree + 1);
  }
  return total;
}

}  // namespace

Tree::Tree() { name = "Tree"; }

bool Tree::initialize(const StateP& state) {
  Tree& home = homeTree(*state);
  if (!home.primitiveSet) {
    // The set is handed over only when complete, so a refused set is read again next time.
    home.primitiveSet = readPrimitiveSet(*state);
    if (!home.primitiveSet) {
      return false;
    }
  }
  primitiveSet = home.primitiveSet;
  maxDepth = state->registry()->get<std::uint32_t>(name + ".maxdepth", genotypeIndex);
  minDepth = state->registry()->get<std::uint32_t>(name + ".mindepth", genotypeIndex);
  if (!depthsUsable()) {
    return false;
  }
  if (state->randomizer()->drawInteger(0, 1) == 0) {
    buildFull(primitiveSet, startDepth);
  } else {
    buildGrow(primitiveSet, startDepth);
  }
  if (std::ostream* trace = state->trace()) {
    *trace << prefixText() << std::endl;
  }
  return true;
}

Tree& Tree::homeTree(const State& state) {
  const auto& inUse = state.genotypes();
  if (genotypeIndex < inUse.size()) {
    if (auto* home = dynamic_cast<Tree*>(inUse[genotypeIndex].get())) {
      return *home;
    }
  }
  return *this;
}

PrimitiveSetP Tree::readPrimitiveSet(State& state) const {
  auto set = std::make_shared<PrimitiveSet>();
  set->state = &state;
  const Registry& registry = *state.registry();
  std::istringstream functions(registry.get<std::string>(name + ".functionset", genotypeIndex));
  for (std::string word; functions >> word;) {
    const auto found = set->knownFunctions.find(word);
    if (found == set->knownFunctions.end()) {
      std::cerr << indexedKey(name + ".functionset", genotypeIndex) << ": \"" << word
                << "\" is not one of the functions + - * / sin cos" << std::endl;
      return nullptr;
    }
    set->appendFunction(found->second);
  }
  if (set->functionCount() == 0) {
    std::cerr << "Tree: Empty function set!" << std::endl;
    return nullptr;
  }
  std::istringstream terminals(registry.get<std::string>(name + ".terminalset", genotypeIndex));
  for (std::string word; terminals >> word;) {
    set->appendTerminal(std::make_shared<Terminal>(word));
  }
  if (set->terminalCount() == 0) {
    std::cerr << "Tree: Empty terminal set!" << std::endl;
    return nullptr;
  }
  return set;
}

bool Tree::depthsUsable() const {
  // Functions reach down to minDepth - 1 and terminals end every path by the deeper of the limits.
  const std::uint32_t deepest = std::max(maxDepth, minDepth);
  const std::string key =
      indexedKey(name + (maxDepth >= minDepth ? ".maxdepth" : ".mindepth"), genotypeIndex);
  if (deepest > deepestLevel) {
    std::cerr << key << ": " << deepest << " is deeper than the " << deepestLevel << " levels a tree may have"
              << std::endl;
    return false;
  }
  std::int32_t arity = 0;
  for (const PrimitiveP& function : primitiveSet->functionSet) {
    arity = std::max(arity, function->argumentCount);
  }
  if (fullTreeSize(static_cast<std::uint64_t>(arity), deepest) > largestTree) {
    std::cerr << key << ": " << deepest << " allows trees of more than " << largestTree << " nodes"
              << std::endl;
    return false;
  }
  return true;
}

GenotypeP Tree::copy() const { return std::make_shared<Tree>(*this); }

std::vector<CrossoverOpP> Tree::crossoverOperators() { return {std::make_shared<TreeCrxSimple>()}; }

std::vector<MutationOpP> Tree::mutationOperators() { return {std::make_shared<TreeMutSimple>()}; }

void Tree::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".maxdepth", std::make_shared<std::uint32_t>(5), ParamUnsigned, genotypeIndex);
  registry.declare(name + ".mindepth", std::make_shared<std::uint32_t>(2), ParamUnsigned, genotypeIndex);
  registry.declare(name + ".functionset", std::make_shared<std::string>(), ParamText, genotypeIndex);
  registry.declare(name + ".terminalset", std::make_shared<std::string>(), ParamText, genotypeIndex);
}

void Tree::write(XmlElement& element) const {
  element = XmlElement::createTopElement("Tree");
  element.addAttribute("size", std::to_string(nodes.size()).c_str());
  element.addText(prefixText().c_str());
}

std::string Tree::prefixText() const {
  std::string text;
  for (const NodeP& node : nodes) {
    text += node->primitive->name;
  }
  return text;
}

double Tree::execute() {
  currentNode = 0;
  double result = 0.0;
  nodes.front()->primitive->execute(result, *this);
  return result;
}

void Tree::bindTerminal(const std::string& terminalName, double value) {
  if (primitiveSet) {
    for (const TerminalP& terminal : primitiveSet->terminalSet) {
      if (terminal->name == terminalName) {
        terminal->value = value;
        return;
      }
    }
  }
  std::cerr << indexedKey(name + ".terminalset", genotypeIndex) << ": no terminal named \"" << terminalName
            << "\" to bind" << std::endl;
}

void Tree::addNode(const NodeP& node) { nodes.push_back(node); }

std::uint32_t Tree::buildFull(const PrimitiveSetP& set, std::uint32_t depth) {
  return buildSubtree(*set, depth, false);
}

std::uint32_t Tree::buildGrow(const PrimitiveSetP& set, std::uint32_t depth) {
  return buildSubtree(*set, depth, true);
}

std::uint32_t Tree::buildSubtree(PrimitiveSet& set, std::uint32_t depth, bool grow) {
  auto node = std::make_shared<Node>();
  node->depth = depth;
  // One draw per node, in prefix order: the node is drawn and added before its arguments.
  node->primitive = choosePrimitive(set, depth, grow);
  addNode(node);
  for (std::int32_t i = 0; i < node->primitive->argumentCount; ++i) {
    node->size += buildSubtree(set, depth + 1, grow);
  }
  return node->size + 1;
}

PrimitiveP Tree::choosePrimitive(PrimitiveSet& set, std::uint32_t depth, bool grow) const {
  if (grow && depth < minDepth) {
    return set.randomFunction();
  }
  if (depth < maxDepth) {
    return grow ? set.randomPrimitive() : set.randomFunction();
  }
  return set.randomTerminal();
}

void Tree::recomputeSizesAndDepths() {
  currentNode = 0;
  sizeFromCurrentNode();
  currentNode = 0;
  depthFromCurrentNode(startDepth);
}

std::uint32_t Tree::sizeFromCurrentNode() {
  Node& node = *nodes[currentNode];
  node.size = 0;
  for (std::int32_t i = 0; i < node.primitive->argumentCount; ++i) {
    ++currentNode;
    node.size += sizeFromCurrentNode();
  }
  return node.size + 1;
}

void Tree::depthFromCurrentNode(std::uint32_t depth) {
  Node& node = *nodes[currentNode];
  node.depth = depth;
  for (std::int32_t i = 0; i < node.primitive->argumentCount; ++i) {
    ++currentNode;
    depthFromCurrentNode(depth + 1);
  }
}

}  // namespace vendil

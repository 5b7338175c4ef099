#include <vendil/genotypes/tree/Tree.h>

#include <algorithm>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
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

// The names of a primitive set, each standing for the first primitive that carries it (as
// bindTerminal binds the first terminal of a name), longest first.
std::vector<std::pair<std::string_view, PrimitiveP>> namesOf(const PrimitiveSet& set) {
  std::vector<std::pair<std::string_view, PrimitiveP>> names;
  for (const PrimitiveP& primitive : set.primitives) {
    const std::string_view name = primitive->name;
    const bool known =
        std::any_of(names.begin(), names.end(), [&](const auto& entry) { return entry.first == name; });
    if (!known && !name.empty()) {
      names.emplace_back(name, primitive);
    }
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return names;
}

// True when the primitives, in prefix order, make exactly one whole tree.
bool formsOneTree(const std::vector<PrimitiveP>& prefix) {
  std::int64_t open = 1;
  for (const PrimitiveP& primitive : prefix) {
    if (open == 0) {
      return false;
    }
    open += primitive->argumentCount - 1;
  }
  return open == 0;
}

// The primitives the words name, in order; empty when a word names none or they make no whole tree.
std::vector<PrimitiveP> primitivesNamed(const PrimitiveSet& set, const std::vector<std::string_view>& words) {
  const auto names = namesOf(set);
  std::vector<PrimitiveP> prefix;
  for (const std::string_view word : words) {
    const auto found =
        std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == word; });
    if (found == names.end()) {
      return {};
    }
    prefix.push_back(found->second);
  }
  return formsOneTree(prefix) ? prefix : std::vector<PrimitiveP>{};
}

// The primitives whose names, run together in prefix order, spell the text and make one whole tree;
// empty when none do. Names may be prefixes of one another ("x" and "x1"), so a choice that leads
// nowhere is undone; each (position, subtrees still open) that failed once is not tried again, and
// the search keeps its own stack, so a long text cannot exhaust the call stack.
std::vector<PrimitiveP> spellTree(const PrimitiveSet& set, std::string_view text) {
  const auto names = namesOf(set);
  struct Step {
    std::size_t position;
    std::uint64_t open;
    std::size_t next;  // the name to try next at this step
  };
  std::unordered_set<std::uint64_t> failed;
  const auto key = [&](const Step& step) { return step.position * (text.size() + 2) + step.open; };
  std::vector<Step> steps{{0, 1, 0}};
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.open == 0 && step.position == text.size()) {
      break;
    }
    const bool hopeless =
        step.open == 0 || step.open > text.size() - step.position || failed.count(key(step)) != 0;
    std::size_t n = hopeless ? names.size() : step.next;
    while (n < names.size() && text.compare(step.position, names[n].first.size(), names[n].first) != 0) {
      ++n;
    }
    if (n == names.size()) {
      failed.insert(key(step));
      steps.pop_back();
      continue;
    }
    step.next = n + 1;
    const auto arguments = static_cast<std::uint64_t>(std::max(names[n].second->argumentCount, 0));
    steps.push_back({step.position + names[n].first.size(), step.open - 1 + arguments, 0});
  }
  std::vector<PrimitiveP> prefix;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    prefix.push_back(names[steps[i].next - 1].second);
  }
  return prefix;
}

// Fresh nodes for the primitives in prefix order (which make one whole tree), with their sizes and
// depths; walked with a stack of its own, as the text may be long.
std::vector<NodeP> nodesOf(const std::vector<PrimitiveP>& prefix, std::uint32_t startDepth) {
  std::vector<NodeP> nodes;
  nodes.reserve(prefix.size());
  std::vector<std::pair<std::size_t, std::int32_t>> open;  // a node's position, arguments still missing
  for (const PrimitiveP& primitive : prefix) {
    auto node = std::make_shared<Node>();
    node->primitive = primitive;
    node->depth = startDepth + static_cast<std::uint32_t>(open.size());
    nodes.push_back(node);
    const std::size_t position = nodes.size() - 1;
    if (primitive->argumentCount > 0) {
      open.emplace_back(position, primitive->argumentCount);
      continue;
    }
    // A leaf completes its parent's argument, which may complete the parent, and so on upwards.
    while (!open.empty() && --open.back().second == 0) {
      nodes[open.back().first]->size = static_cast<std::uint32_t>(position - open.back().first);
      open.pop_back();
    }
  }
  return nodes;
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
  if (!depthsUsable(state->errors())) {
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
      state.errors() << indexedKey(name + ".functionset", genotypeIndex) << ": \"" << word
                << "\" is not one of the functions + - * / sin cos" << std::endl;
      return nullptr;
    }
    set->appendFunction(found->second);
  }
  if (set->functionCount() == 0) {
    state.errors() << "Tree: Empty function set!" << std::endl;
    return nullptr;
  }
  std::istringstream terminals(registry.get<std::string>(name + ".terminalset", genotypeIndex));
  for (std::string word; terminals >> word;) {
    set->appendTerminal(std::make_shared<Terminal>(word));
  }
  if (set->terminalCount() == 0) {
    state.errors() << "Tree: Empty terminal set!" << std::endl;
    return nullptr;
  }
  return set;
}

bool Tree::depthsUsable(std::ostream& errors) const {
  // Functions reach down to minDepth - 1 and terminals end every path by the deeper of the limits.
  const std::uint32_t deepest = std::max(maxDepth, minDepth);
  const std::string key =
      indexedKey(name + (maxDepth >= minDepth ? ".maxdepth" : ".mindepth"), genotypeIndex);
  if (deepest > deepestLevel) {
    errors << key << ": " << deepest << " is deeper than the " << deepestLevel << " levels a tree may have"
              << std::endl;
    return false;
  }
  std::int32_t arity = 0;
  for (const PrimitiveP& function : primitiveSet->functionSet) {
    arity = std::max(arity, function->argumentCount);
  }
  if (fullTreeSize(static_cast<std::uint64_t>(arity), deepest) > largestTree) {
    errors << key << ": " << deepest << " allows trees of more than " << largestTree << " nodes"
              << std::endl;
    return false;
  }
  return true;
}

GenotypeP Tree::copy() const { return std::make_shared<Tree>(*this); }

std::vector<CrossoverOpP> Tree::crossoverOperators() { return {std::make_shared<TreeCrxSimple>()}; }

std::vector<MutationOpP> Tree::mutationOperators() { return {std::make_shared<TreeMutSimple>()}; }

std::uint64_t Tree::estimateBytes(const StateP& state, std::string* setting) const {
  const Registry& registry = *state->registry();
  const auto maxDeclared = registry.value(name + ".maxdepth", genotypeIndex);
  const auto minDeclared = registry.value(name + ".mindepth", genotypeIndex);
  const std::uint32_t deepestMax =
      maxDeclared ? *static_cast<const std::uint32_t*>(maxDeclared.get()) : maxDepth;
  const std::uint32_t deepestMin =
      minDeclared ? *static_cast<const std::uint32_t*>(minDeclared.get()) : minDepth;
  const bool maxDeeper = deepestMax >= deepestMin;
  *setting = indexedKey(name + (maxDeeper ? ".maxdepth" : ".mindepth"), genotypeIndex) + " " +
             std::to_string(maxDeeper ? deepestMax : deepestMin);
  // Half the trees are built full to the deepest level, with any of the catalogue's functions.
  std::int32_t arity = 0;
  for (const auto& [functionName, function] : PrimitiveSet().knownFunctions) {
    arity = std::max(arity, function->argumentCount);
  }
  const std::uint64_t nodeCount =
      fullTreeSize(static_cast<std::uint64_t>(arity), std::max(deepestMax, deepestMin));
  // Per node: its pointer in the tree and the node with its shared pointer's block.
  const std::uint64_t perNode = sizeof(NodeP) + sizeof(Node) + 2 * heapBlockBytes;
  return genotypeObjectBytes + heapBlockBytes + nodeCount * perNode;
}

void Tree::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".maxdepth", std::uint32_t(5), genotypeIndex);
  registry.declare(name + ".mindepth", std::uint32_t(2), genotypeIndex);
  registry.declare(name + ".functionset", std::string(), genotypeIndex);
  registry.declare(name + ".terminalset", std::string(), genotypeIndex);
}

void Tree::write(XmlElement& element) const { writeNames(element, ""); }

void Tree::writeExact(XmlElement& element) const { writeNames(element, " "); }

void Tree::writeNames(XmlElement& element, const char* separator) const {
  element = XmlElement::createTopElement("Tree");
  element.addAttribute("size", std::to_string(nodes.size()).c_str());
  element.addText(prefixText(separator).c_str());
}

std::string Tree::prefixText(const char* separator) const {
  std::string text;
  for (const NodeP& node : nodes) {
    text += text.empty() ? "" : separator;
    text += node->primitive->name;
  }
  return text;
}

bool Tree::read(const XmlElement& element) {
  std::uint64_t count = 0;
  if (!hasName(element, "Tree") || !primitiveSet || !readCount(element, "size", count)) {
    return false;
  }
  const std::vector<std::string_view> words = wordsOf(textOf(element));
  const std::vector<PrimitiveP> prefix =
      words.size() == 1 ? spellTree(*primitiveSet, words[0]) : primitivesNamed(*primitiveSet, words);
  if (prefix.empty() || prefix.size() != count) {
    return false;
  }
  std::vector<NodeP> read = nodesOf(prefix, startDepth);
  for (const NodeP& node : read) {
    if (node->depth > std::max(maxDepth, minDepth)) {
      return false;
    }
  }
  nodes = std::move(read);
  return true;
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
  // A tree made outside any context has no sink of its own but standard error, every context's default.
  std::ostream& errors = primitiveSet && primitiveSet->state ? primitiveSet->state->errors() : std::cerr;
  errors << indexedKey(name + ".terminalset", genotypeIndex) << ": no terminal named \"" << terminalName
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

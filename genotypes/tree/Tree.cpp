/*
 * Gives a tree genotype its name, its copy and its operators. A copy goes through the copy
 * constructor, each request for operators builds a fresh one-element list, and nodes stay in the
 * order in which addNode receives them.
 */
#include "genotypes/tree/Tree.h"

#include "genotypes/tree/TreeCrxSimple.h"
#include "genotypes/tree/TreeMutSimple.h"

namespace vendil {

Tree::Tree() { name = "Tree"; }

bool Tree::initialize(const StateP&) { return true; }

GenotypeP Tree::copy() const { return std::make_shared<Tree>(*this); }

std::vector<CrossoverOpP> Tree::crossoverOperators() { return {std::make_shared<TreeCrxSimple>()}; }

std::vector<MutationOpP> Tree::mutationOperators() { return {std::make_shared<TreeMutSimple>()}; }

void Tree::declareParameters(const StateP&) {}

void Tree::write(XmlElement&) const {}

double Tree::execute() { return 0.0; }

void Tree::bindTerminal(const std::string&, double) {}

void Tree::addNode(const NodeP& node) { nodes.push_back(node); }

std::uint32_t Tree::buildFull(const PrimitiveSetP&, std::uint32_t) { return 0; }

std::uint32_t Tree::buildGrow(const PrimitiveSetP&, std::uint32_t) { return 0; }

void Tree::recomputeSizesAndDepths() {}

}  // namespace vendil

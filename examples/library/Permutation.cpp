/*
 * Implements a genotype that holds an ordering of the numbers 0 to size - 1, with its crossover
 * and mutation. The size is declared first, then read by initialize, which fills and shuffles the
 * order. From then on the operators only rearrange numbers, so each number stays present exactly
 * once. The crossover relies on this, because it uses the numbers as indices.
 */
#include "Permutation.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>

namespace queens {
namespace {

// A position drawn from 0 to size - 1.
std::size_t drawPosition(vendil::Randomizer& random, std::size_t size) {
  // drawInteger includes its upper bound, hence the - 1; size must be at least 1.
  return static_cast<std::size_t>(random.drawInteger(0, static_cast<std::int32_t>(size) - 1));
}

}  // namespace

Permutation::Permutation() { name = "Permutation"; }

void Permutation::declareParameters(const vendil::StateP& state) {
  state->registry()->declare(name + ".size", std::uint32_t{8}, genotypeIndex);
}

bool Permutation::initialize(const vendil::StateP& state) {
  const auto size = state->registry()->get<std::uint32_t>(name + ".size", genotypeIndex);
  // Refusing 0 here also keeps order.size() - 1 in the shuffle below from wrapping around.
  if (size < 2) {
    std::cerr << name << ".size: " << size << " is too small, it must be at least 2" << std::endl;
    return false;
  }
  order.resize(size);
  std::iota(order.begin(), order.end(), 0u);
  vendil::Randomizer& random = *state->randomizer();
  // Fisher-Yates shuffle: position i swaps with one drawn from 0 to i, itself included. For size 4
  // the draws span 4, then 3, then 2 positions.
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    std::swap(order[i], order[drawPosition(random, i + 1)]);
  }
  return true;
}

vendil::GenotypeP Permutation::copy() const { return std::make_shared<Permutation>(*this); }

std::vector<vendil::CrossoverOpP> Permutation::crossoverOperators() {
  return {std::make_shared<PermutationCrxOrder>()};
}

std::vector<vendil::MutationOpP> Permutation::mutationOperators() {
  return {std::make_shared<PermutationMutSwap>()};
}

void Permutation::write(vendil::XmlElement& element) const {
  element = vendil::XmlElement::createTopElement("Permutation");
  std::string text;
  for (const std::uint32_t number : order) {
    text += (text.empty() ? "" : " ") + std::to_string(number);
  }
  element.addText(text.c_str());
}

bool PermutationCrxOrder::mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
                               const vendil::GenotypeP& child) {
  // The parents are read whole before the child is written, since the child may be one of them.
  const std::vector<std::uint32_t> first = static_cast<Permutation&>(*parent1).order;
  const std::vector<std::uint32_t>& second = static_cast<Permutation&>(*parent2).order;
  std::size_t begin = drawPosition(*state->randomizer(), first.size());
  std::size_t end = drawPosition(*state->randomizer(), first.size());
  if (begin > end) {
    std::swap(begin, end);
  }
  std::vector<bool> kept(first.size(), false);
  for (std::size_t i = begin; i <= end; ++i) {
    kept[first[i]] = true;
  }
  std::vector<std::uint32_t> result(first.size());
  std::size_t next = 0;
  // Fills the places outside the run from left to right, jumping over the run on reaching begin.
  // With first 0 1 2 3 4, second 4 3 2 1 0 and the run at positions 1 to 2, the child becomes 4 1
  // 2 3 0. Both parents must have the same size.
  for (const std::uint32_t number : second) {
    if (next == begin) {
      next = end + 1;
    }
    if (!kept[number]) {
      result[next++] = number;
    }
  }
  std::copy(first.begin() + static_cast<std::ptrdiff_t>(begin),
            first.begin() + static_cast<std::ptrdiff_t>(end) + 1,
            result.begin() + static_cast<std::ptrdiff_t>(begin));
  static_cast<Permutation&>(*child).order = std::move(result);
  return true;
}

// Both draws may give the same position, which leaves the order unchanged and still returns true.
bool PermutationMutSwap::mutate(const vendil::GenotypeP& genotype) {
  std::vector<std::uint32_t>& order = static_cast<Permutation&>(*genotype).order;
  const std::size_t i = drawPosition(*state->randomizer(), order.size());
  const std::size_t j = drawPosition(*state->randomizer(), order.size());
  std::swap(order[i], order[j]);
  return true;
}

}  // namespace queens

/*
 * Keeps a fixed-length sequence of bits and supplies the ways to fill, cross, mutate, store and
 * reload it. The length passes through the registry: declareParameters enters it, and initialize
 * reads it back and sizes the bits by it. The crossovers write into a child that already has its
 * full length, from two parents of the same length. Random choices come from the run's randomizer,
 * so the number and order of draws decide what a seeded run produces.
 */
#include <vendil/genotypes/bitstring/BitString.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Bits.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

// The bits stay empty until initialize or read fills them; a size of 0 means that none was chosen
// yet.
BitString::BitString(std::uint32_t bitCount) : size(bitCount) { name = "BitString"; }

bool BitString::initialize(const StateP& state) {
  // The registry's value replaces the constructor's, so a configured size wins over the one given
  // in code.
  size = state->registry()->get<std::uint32_t>(name + ".size", genotypeIndex);
  if (size == 0) {
    // Mutation would have no bit to flip.
    state->errors() << indexedKey(name + ".size", genotypeIndex)
                    << ": 0 is not a usable size, it must be at least 1" << std::endl;
    return false;
  }
  bits.resize(size);
  // Raw draws of the run's source, position 0 first: the initial bits of a seeded run depend on
  // this order.
  Randomizer& random = *state->randomizer();
  for (std::uint32_t i = 0; i < size; ++i) {
    // The parity of the draw decides: 7 sets the bit, 4 clears it.
    bits[i] = random.drawRaw() % 2 == 1;
  }
  return true;
}

GenotypeP BitString::copy() const { return std::make_shared<BitString>(*this); }

std::vector<CrossoverOpP> BitString::crossoverOperators() {
  return {std::make_shared<BitStringCrsOnePoint>(), std::make_shared<BitStringCrsTwoPoint>(),
          std::make_shared<BitStringCrsUniform>()};
}

std::vector<MutationOpP> BitString::mutationOperators() {
  return {std::make_shared<BitStringMutSimple>(), std::make_shared<BitStringMutBitFlip>()};
}

std::uint64_t BitString::estimateBytes(const StateP& state, std::string* setting) const {
  const auto declared = state->registry()->value(name + ".size", genotypeIndex);
  // The cast relies on the key holding the std::uint32_t that declareParameters enters. The
  // declared size comes first because the member does not follow a configured value until
  // initialize has run.
  const std::uint64_t bitCount = declared ? *static_cast<const std::uint32_t*>(declared.get()) : size;
  *setting = indexedKey(name + ".size", genotypeIndex) + " " + std::to_string(bitCount);
  // The bits are packed in 64-bit words.
  return genotypeObjectBytes + heapBlockBytes + (bitCount + 63) / 64 * 8;
}

void BitString::declareParameters(const StateP& state) {
  if (size == 0) {
    size = 10;
  }
  // The entry has to stay a std::uint32_t, since initialize and estimateBytes read it as that
  // type.
  state->registry()->declare(name + ".size", std::uint32_t(size), genotypeIndex);
}

void BitString::write(XmlElement& element) const {
  element = XmlElement::createTopElement("BitString");
  element.addAttribute("size", std::to_string(bits.size()).c_str());
  element.addText(bitText(bits).c_str());
}

bool BitString::read(const XmlElement& element) {
  std::uint64_t count = 0;
  const std::string_view text = textOf(element);
  // Everything is checked before the bits change, so a refused element leaves the genotype as it
  // was. The text is measured as well as the attribute, which keeps the index in the loop below
  // within it.
  if (!hasName(element, "BitString") || !readCount(element, "size", count) || count != size ||
      text.size() != size || text.find_first_not_of("01") != std::string_view::npos) {
    return false;
  }
  bits.assign(size, false);
  for (std::uint32_t i = 0; i < size; ++i) {
    bits[i] = text[i] == '1';
  }
  return true;
}

bool BitStringCrsOnePoint::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  auto& first = static_cast<BitString&>(*parent1);
  auto& second = static_cast<BitString&>(*parent2);
  const auto length = static_cast<std::int32_t>(first.bits.size());
  // The parents need at least one bit, which initialize ensures, or the range would end at -1. The
  // cut is drawn before the side; swapping the two draws would change seeded runs.
  const std::int32_t cut = state->randomizer()->drawInteger(0, length - 1);
  const std::int32_t side = state->randomizer()->drawInteger(0, 1);
  mixAtCut(first.bits, second.bits, static_cast<BitString&>(*child).bits, static_cast<std::size_t>(cut),
           side);
  return true;
}

bool BitStringMutSimple::mutate(const GenotypeP& genotype) {
  auto& bits = static_cast<BitString&>(*genotype).bits;
  // A genotype without bits has none to flip; it stays as it is and nothing is drawn.
  if (bits.empty()) {
    return true;
  }
  const auto i = state->randomizer()->drawInteger(0, static_cast<std::int32_t>(bits.size()) - 1);
  bits[static_cast<std::size_t>(i)].flip();
  return true;
}

bool BitStringCrsTwoPoint::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  const auto& first = static_cast<const BitString&>(*parent1).bits;
  const auto& second = static_cast<const BitString&>(*parent2).bits;
  auto& target = static_cast<BitString&>(*child).bits;
  const auto length = static_cast<std::int32_t>(first.size());
  // With 8 bits and draws 5 and 2, positions 2 to 4 come from parent2 and the others from parent1.
  // Equal draws leave the middle range empty, and the child equals parent1.
  const std::int32_t a = state->randomizer()->drawInteger(0, length - 1);
  const std::int32_t b = state->randomizer()->drawInteger(0, length - 1);
  const auto from = static_cast<std::size_t>(std::min(a, b));
  const auto to = static_cast<std::size_t>(std::max(a, b));
  // By the word, range by range; the ranges do not meet, so the child may be either parent.
  target.copyRange(first, 0, from);
  target.copyRange(second, from, to);
  // A cut is at most length - 1 and the middle range stops before it, so the last bit is always
  // parent1's.
  target.copyRange(first, to, target.size());
  return true;
}

// Uniform crossover and bit-flip mutation draw once for every bit, in position order; beside the
// draw a bit costs one masked write, so they go bit by bit.
bool BitStringCrsUniform::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  const auto& first = static_cast<const BitString&>(*parent1).bits;
  const auto& second = static_cast<const BitString&>(*parent2).bits;
  auto& target = static_cast<BitString&>(*child).bits;
  for (std::size_t i = 0; i < target.size() && i < first.size(); ++i) {
    // The draw is made even where the parents agree, so the number of draws depends on the length
    // alone.
    target[i] = state->randomizer()->drawInteger(0, 1) == 0 ? first[i] : second[i];
  }
  return true;
}

bool BitStringMutBitFlip::mutate(const GenotypeP& genotype) {
  auto& bits = static_cast<BitString&>(*genotype).bits;
  const double chance = geneChance(bits.size());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    // The comparison is strict, so a chance of 0 flips nothing even when the draw is 0.
    if (state->randomizer()->drawRawFraction() < chance) {
      bits[i].flip();
    }
  }
  return true;
}

// Counts the smallest b for which 2^b reaches the size: 10 positions need 4 bits, since 8 is too
// few and 16 is enough. A size of 1 gives 0.
std::int32_t BitString::codeBits() const {
  std::int32_t bitsOfPosition = 0;
  // The shifted one is 64 bits wide because a size above 2^31 takes the shift to 32, which a
  // 32-bit value does not allow.
  while ((std::uint64_t{1} << bitsOfPosition) < size) {
    ++bitsOfPosition;
  }
  return bitsOfPosition;
}

}  // namespace vendil

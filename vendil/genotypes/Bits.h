#pragma once
/// @file
/// Helpers shared by the bit-coded genotypes (BitString, Binary).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/genotypes/BitVector.h>

namespace vendil {

/// One-point mixing of two bit sequences into child. Side 0 takes the positions before cut from
/// first and the rest from second; side 1 the reverse. Each position is read before it is written,
/// so child may be one of the sources; positions that a source or the child lacks are left alone.
void mixAtCut(const std::vector<bool>& first, const std::vector<bool>& second, std::vector<bool>& child,
              std::size_t cut, std::int32_t side);

/// The same mixing a word at a time.
void mixAtCut(const BitVector& first, const BitVector& second, BitVector& child, std::size_t cut,
              std::int32_t side);

/// The bits as a text of '0' and '1', position 0 first.
template <typename Bits>
std::string bitText(const Bits& bits) {
  std::string text;
  text.reserve(bits.size());
  for (const bool bit : bits) {
    text += bit ? '1' : '0';
  }
  return text;
}

}  // namespace vendil

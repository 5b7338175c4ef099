#include <vendil/genotypes/Bits.h>

namespace vendil {

void mixAtCut(const std::vector<bool>& first, const std::vector<bool>& second, std::vector<bool>& child,
              std::size_t cut, std::int32_t side) {
  for (std::size_t i = 0; i < child.size(); ++i) {
    const bool fromFirst = (i < cut) == (side == 0);
    const std::vector<bool>& source = fromFirst ? first : second;
    if (i < source.size()) {
      child[i] = source[i];
    }
  }
}

void mixAtCut(const BitVector& first, const BitVector& second, BitVector& child, std::size_t cut,
              std::int32_t side) {
  // The two ranges do not meet, so child may be either source here too.
  child.copyRange(side == 0 ? first : second, 0, cut);
  child.copyRange(side == 0 ? second : first, cut, child.size());
}

}  // namespace vendil

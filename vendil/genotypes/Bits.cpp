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

std::string bitText(const std::vector<bool>& bits) {
  std::string text;
  text.reserve(bits.size());
  for (const bool bit : bits) {
    text += bit ? '1' : '0';
  }
  return text;
}

}  // namespace vendil

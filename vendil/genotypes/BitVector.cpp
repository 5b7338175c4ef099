/*
 * Changes and counts a packed bit sequence mostly by whole words. Each change keeps just enough
 * words for size_ bits and leaves the bits beyond size_ zero.
 */
#include <vendil/genotypes/BitVector.h>

#include <algorithm>
#include <bitset>

namespace vendil {

BitVector::reference& BitVector::reference::operator=(bool value) {
  *word_ = value ? *word_ | mask_ : *word_ & ~mask_;
  return *this;
}

BitVector::BitVector(std::initializer_list<bool> values) {
  for (const bool value : values) push_back(value);
}

BitVector::BitVector(const std::vector<bool>& bits) {
  for (const bool bit : bits) push_back(bit);
}

void BitVector::resize(std::size_t count, bool value) {
  const std::size_t before = size_;
  words_.resize((count + wordBits - 1) / wordBits, value ? ~Word{0} : Word{0});
  size_ = count;
  // Growing 3 bits to 70 with value true sets bits 3 to 63 of the first word here; clearTail then
  // leaves 6 bits of the second.
  if (value && before < count && before % wordBits != 0) {
    // The first new positions share the old last word, whose bits beyond the old size are clear.
    words_[before / wordBits] |= ~Word{0} << (before % wordBits);
  }
  clearTail();
}

void BitVector::assign(std::size_t count, bool value) {
  words_.assign((count + wordBits - 1) / wordBits, value ? ~Word{0} : Word{0});
  size_ = count;
  clearTail();
}

void BitVector::push_back(bool value) {
  if (size_ % wordBits == 0) words_.push_back(0);
  ++size_;
  (*this)[size_ - 1] = value;
}

void BitVector::clear() {
  words_.clear();
  size_ = 0;
}

std::size_t BitVector::count() const {
  std::size_t set = 0;
  for (const Word word : words_) set += std::bitset<wordBits>(word).count();
  return set;
}

void BitVector::copyRange(const BitVector& source, std::size_t from, std::size_t to) {
  to = std::min({to, size_, source.size_});
  while (from < to) {
    // The positions of this word within the range, as a mask.
    const std::size_t word = from / wordBits;
    const std::size_t low = from % wordBits;
    const std::size_t high = std::min(to - word * wordBits, wordBits);
    // A full word is a case of its own because shifting by 64 is undefined. Positions 60 to 70
    // take two passes: bits 60 to 63, then bits 0 to 5 of the next word.
    const Word mask = (high == wordBits ? ~Word{0} : (Word{1} << high) - 1) & (~Word{0} << low);
    words_[word] = (words_[word] & ~mask) | (source.words_[word] & mask);
    from = word * wordBits + high;
  }
}

void BitVector::clearTail() {
  // Equality and count() read whole words, so a stray bit here would falsify both.
  if (size_ % wordBits != 0) words_.back() &= (Word{1} << (size_ % wordBits)) - 1;
}

}  // namespace vendil

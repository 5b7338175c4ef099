#pragma once
/// @file
/// Bits packed in 64-bit words, with the element access of std::vector<bool>.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace vendil {

/// A sequence of bits packed in 64-bit words. It reads and writes like std::vector<bool> (indexing,
/// flip, push_back, iteration, comparison), and its own operations work a word at a time: the number
/// of set bits, and copying a range of positions from another sequence.
class BitVector {
 public:
  using Word = std::uint64_t;
  static constexpr std::size_t wordBits = 64;

  /// One writable bit, as std::vector<bool> hands it out.
  class reference {
   public:
    operator bool() const { return (*word_ & mask_) != 0; }
    reference& operator=(bool value);
    reference& operator=(const reference& other) { return *this = static_cast<bool>(other); }
    reference(const reference&) = default;
    void flip() { *word_ ^= mask_; }

   private:
    friend class BitVector;
    reference(Word* word, Word mask) : word_(word), mask_(mask) {}
    Word* word_;
    Word mask_;
  };

  /// Reads the bits in position order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = bool;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = bool;

    const_iterator() = default;
    bool operator*() const { return (*bits_)[position_]; }
    const_iterator& operator++() {
      ++position_;
      return *this;
    }
    const_iterator operator++(int) {
      const const_iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }
    bool operator!=(const const_iterator& other) const { return position_ != other.position_; }

   private:
    friend class BitVector;
    const_iterator(const BitVector* bits, std::size_t position) : bits_(bits), position_(position) {}
    const BitVector* bits_ = nullptr;
    std::size_t position_ = 0;
  };
  using iterator = const_iterator;
  using value_type = bool;
  using size_type = std::size_t;

  BitVector() = default;
  /// count bits, each of the value.
  explicit BitVector(std::size_t count, bool value = false) { assign(count, value); }
  BitVector(std::initializer_list<bool> values);
  /// Taken from a std::vector<bool>, so that code written for one keeps working.
  BitVector(const std::vector<bool>& bits);  // NOLINT(google-explicit-constructor)

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool operator[](std::size_t position) const {
    return (words_[position / wordBits] >> (position % wordBits) & 1u) != 0;
  }
  reference operator[](std::size_t position) {
    return reference(&words_[position / wordBits], Word{1} << (position % wordBits));
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  /// New positions take the value; positions beyond count are dropped.
  void resize(std::size_t count, bool value = false);
  void assign(std::size_t count, bool value);
  void push_back(bool value);
  void clear();

  /// The number of set bits.
  std::size_t count() const;
  /// Positions from up to (not including) to take the bits of source; positions that source or this
  /// sequence lacks are left alone. source may be this very sequence.
  void copyRange(const BitVector& source, std::size_t from, std::size_t to);

  friend bool operator==(const BitVector& a, const BitVector& b) { return a.size_ == b.size_ && a.words_ == b.words_; }
  friend bool operator!=(const BitVector& a, const BitVector& b) { return !(a == b); }

 private:
  /// Clears the bits of the last word beyond size, which every operation keeps clear.
  void clearTail();

  std::vector<Word> words_;
  std::size_t size_ = 0;
};

}  // namespace vendil

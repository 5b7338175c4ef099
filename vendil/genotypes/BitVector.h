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
  /// The word the bits are packed in, position 0 in its lowest bit.
  using Word = std::uint64_t;
  /// Bits in one word.
  static constexpr std::size_t wordBits = 64;

  /// One writable bit, as std::vector<bool> hands it out.
  class reference {
   public:
    /// The bit's value.
    operator bool() const { return (*word_ & mask_) != 0; }
    /// Sets the bit to the value.
    reference& operator=(bool value);
    /// Sets the bit to the other bit's value.
    reference& operator=(const reference& other) { return *this = static_cast<bool>(other); }
    /// Another handle on the same bit.
    reference(const reference&) = default;
    /// Changes the bit to its opposite.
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
    using iterator_category = std::forward_iterator_tag;  ///< read forward only
    using value_type = bool;                              ///< a bit's value
    using difference_type = std::ptrdiff_t;               ///< a distance between positions
    using pointer = void;                                 ///< bits have no address
    using reference = bool;                               ///< read by value

    /// An iterator over no sequence.
    const_iterator() = default;
    /// The bit at the iterator's position.
    bool operator*() const { return (*bits_)[position_]; }
    /// Moves to the next position.
    const_iterator& operator++() {
      ++position_;
      return *this;
    }
    /// Moves to the next position; answers the iterator as it was.
    const_iterator operator++(int) {
      const const_iterator before = *this;
      ++position_;
      return before;
    }
    /// Whether both stand at the same position.
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }
    /// Whether they stand at different positions.
    bool operator!=(const const_iterator& other) const { return position_ != other.position_; }

   private:
    friend class BitVector;
    const_iterator(const BitVector* bits, std::size_t position) : bits_(bits), position_(position) {}
    const BitVector* bits_ = nullptr;
    std::size_t position_ = 0;
  };
  using iterator = const_iterator;  ///< bits are written through indexing, not iterators
  using value_type = bool;          ///< a bit's value
  using size_type = std::size_t;    ///< a count of bits

  /// No bits.
  BitVector() = default;
  /// count bits, each of the value.
  explicit BitVector(std::size_t count, bool value = false) { assign(count, value); }
  /// The values in order, position 0 first.
  BitVector(std::initializer_list<bool> values);
  /// Taken from a std::vector<bool>, so that code written for one keeps working.
  BitVector(const std::vector<bool>& bits);  // NOLINT(google-explicit-constructor)

  /// The number of bits.
  std::size_t size() const { return size_; }
  /// Whether there are no bits.
  bool empty() const { return size_ == 0; }
  /// The bit at the position, which must be below size().
  bool operator[](std::size_t position) const {
    return (words_[position / wordBits] >> (position % wordBits) & 1u) != 0;
  }
  /// A writable handle on the bit at the position, which must be below size().
  reference operator[](std::size_t position) {
    return reference(&words_[position / wordBits], Word{1} << (position % wordBits));
  }
  /// The first position.
  const_iterator begin() const { return const_iterator(this, 0); }
  /// Past the last position.
  const_iterator end() const { return const_iterator(this, size_); }

  /// New positions take the value; positions beyond count are dropped.
  void resize(std::size_t count, bool value = false);
  /// count bits, each of the value, in place of the old ones.
  void assign(std::size_t count, bool value);
  /// Adds a bit after the last.
  void push_back(bool value);
  /// Drops every bit.
  void clear();

  /// The number of set bits.
  std::size_t count() const;
  /// Positions from up to (not including) to take the bits of source; positions that source or this
  /// sequence lacks are left alone. source may be this very sequence.
  void copyRange(const BitVector& source, std::size_t from, std::size_t to);

  /// Whether both hold the same bits.
  friend bool operator==(const BitVector& a, const BitVector& b) { return a.size_ == b.size_ && a.words_ == b.words_; }
  /// Whether their bits differ.
  friend bool operator!=(const BitVector& a, const BitVector& b) { return !(a == b); }

 private:
  /// Clears the bits of the last word beyond size, which every operation keeps clear.
  void clearTail();

  std::vector<Word> words_;
  std::size_t size_ = 0;
};

}  // namespace vendil

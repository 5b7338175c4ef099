#include <vendil/genotypes/BitVector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

#include <vendil/genotypes/Bits.h>

namespace vendil {
namespace {

// Lengths on both sides of every word boundary.
constexpr std::size_t lengths[] = {0, 1, 2, 63, 64, 65, 127, 128, 129, 200, 1000};

std::vector<bool> randomBits(std::mt19937& engine, std::size_t length) {
  std::vector<bool> bits(length);
  for (std::size_t i = 0; i < length; ++i) bits[i] = engine() % 2 == 1;
  return bits;
}

std::vector<bool> asVector(const BitVector& bits) { return std::vector<bool>(bits.begin(), bits.end()); }

// Every operation leaves the sequence with the bits a std::vector<bool> holds after the same steps,
// and the bits beyond the end clear, which the count and the comparison rely on.
TEST(BitVector, ReadsAndWritesAsAVectorOfBoolsAtEveryLength) {
  std::mt19937 engine(5);
  for (const std::size_t length : lengths) {
    const std::vector<bool> reference = randomBits(engine, length);
    BitVector bits(reference);
    EXPECT_EQ(asVector(bits), reference) << length;
    EXPECT_EQ(bits.size(), length);
    EXPECT_EQ(bits.empty(), length == 0);
    EXPECT_EQ(bits.count(), static_cast<std::size_t>(std::count(reference.begin(), reference.end(), true)));
    EXPECT_EQ(static_cast<std::size_t>(std::count(bits.begin(), bits.end(), true)), bits.count());

    std::vector<bool> flipped = reference;
    for (std::size_t i = 0; i < length; i += 7) {
      bits[i].flip();
      flipped[i] = !flipped[i];
      bits[i / 2] = bits[i];
      flipped[i / 2] = flipped[i];
    }
    EXPECT_EQ(asVector(bits), flipped) << length;
    EXPECT_EQ(bits == BitVector(reference), flipped == reference) << length;

    // Growing with ones and shrinking again leaves no stray bit behind.
    for (const bool value : {true, false}) {
      BitVector grown = bits;
      std::vector<bool> expected = flipped;
      grown.resize(length + 70, value);
      expected.resize(length + 70, value);
      EXPECT_EQ(asVector(grown), expected) << length << " grown with " << value;
      grown.resize(length);
      EXPECT_EQ(grown, bits) << length;
      grown.push_back(true);
      expected = flipped;
      expected.push_back(true);
      EXPECT_EQ(asVector(grown), expected) << length;
    }
    BitVector ones(length, true);
    EXPECT_EQ(ones.count(), length);
    ones.assign(length, false);
    EXPECT_EQ(ones, BitVector(length));
  }
  EXPECT_EQ(asVector(BitVector{true, false, true}), (std::vector<bool>{true, false, true}));
}

// The word-wise mixing gives what the bit-by-bit mixing gives, for every cut and side, with a child
// apart from its parents or one of them, and with sources shorter than the child.
TEST(BitVector, MixesAtACutAsTheBitByBitMixing) {
  std::mt19937 engine(9);
  for (const std::size_t length : lengths) {
    const std::vector<bool> first = randomBits(engine, length);
    const std::vector<bool> second = randomBits(engine, length);
    const std::vector<bool> shorter = randomBits(engine, length / 2);
    for (std::size_t cut = 0; cut <= length + 1; ++cut) {
      for (const std::int32_t side : {0, 1}) {
        struct Case {
          const char* name;
          const std::vector<bool>& a;
          const std::vector<bool>& b;
          int childIs;  // 0: a child of its own, 1: the first parent, 2: the second
        };
        for (const Case& c : {Case{"apart", first, second, 0}, Case{"child is first", first, second, 1},
                              Case{"child is second", first, second, 2}, Case{"shorter second", first, shorter, 0},
                              Case{"shorter first", shorter, second, 0}}) {
          std::vector<bool> expectedChild = c.childIs == 2 ? c.b : c.childIs == 1 ? c.a : randomBits(engine, length);
          BitVector child(expectedChild), a(c.a), b(c.b);
          mixAtCut(c.childIs == 1 ? expectedChild : c.a, c.childIs == 2 ? expectedChild : c.b, expectedChild, cut,
                   side);
          mixAtCut(c.childIs == 1 ? child : a, c.childIs == 2 ? child : b, child, cut, side);
          ASSERT_EQ(asVector(child), expectedChild)
              << c.name << ", length " << length << ", cut " << cut << ", side " << side;
          ASSERT_EQ(child.count(), static_cast<std::size_t>(std::count(expectedChild.begin(), expectedChild.end(), true)));
        }
      }
    }
  }
}

// Any range, inside one word or across several, copies what a loop over its positions copies and
// nothing else; a source shorter than the range leaves the positions it lacks alone.
TEST(BitVector, CopiesAnyRangeAsTheBitByBitLoop) {
  std::mt19937 engine(13);
  for (const std::size_t length : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{130}}) {
    const std::vector<bool> target = randomBits(engine, length);
    for (const std::size_t sourceLength : {length, length / 2}) {
      const std::vector<bool> source = randomBits(engine, sourceLength);
      for (std::size_t from = 0; from <= length; ++from) {
        for (std::size_t to = from; to <= length + 1; ++to) {
          std::vector<bool> expected = target;
          for (std::size_t i = from; i < to && i < length && i < sourceLength; ++i) expected[i] = source[i];
          BitVector copied(target);
          copied.copyRange(BitVector(source), from, to);
          ASSERT_EQ(asVector(copied), expected) << "length " << length << ", source " << sourceLength << ", "
                                                << from << " to " << to;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vendil

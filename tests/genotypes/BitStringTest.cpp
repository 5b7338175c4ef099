/*
 * Pins down the bit string genotype: how its size comes from the registry, how initialize fills
 * it, which XML it accepts and which bits its operators take or flip. The operator tests build
 * genotypes from text, script the random draws and compare the resulting bits; most also compare
 * the ranges asked for, so a change in the number or order of draws fails even where the bits
 * agree. Position 0 is the leftmost digit throughout.
 */
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::bound;
using testsupport::elementOf;
using testsupport::makeState;
using testsupport::Range;
using testsupport::reparsed;
using testsupport::script;
using testsupport::seedSimple;
using testsupport::writtenBy;

// The size goes in through the constructor and the bits are appended one by one, which keeps the
// two in agreement. Any character other than 1 becomes a zero bit.
std::shared_ptr<BitString> fromText(const std::string& text) {
  auto genotype = std::make_shared<BitString>(static_cast<std::uint32_t>(text.size()));
  for (const char c : text) {
    genotype->bits.push_back(c == '1');
  }
  return genotype;
}

std::string textOf(const BitString& genotype) {
  std::string text;
  for (const bool bit : genotype.bits) {
    text += bit ? '1' : '0';
  }
  return text;
}

// Size 0 marks the empty prototype, for which 10 is declared and also becomes its own size, while
// one built with 20 declares 20. The index changes the key but not the value.
TEST(BitStringParameters, DeclaresItsSizeOrTenForTheEmptyPrototype) {
  struct Case {
    std::uint32_t constructed;
    std::uint32_t index;
    std::uint32_t declared;
  };
  for (const Case& c : {Case{0, 0, 10}, Case{20, 0, 20}, Case{0, 2, 10}}) {
    auto state = makeState();
    BitString prototype(c.constructed);
    prototype.genotypeIndex = c.index;
    prototype.declareParameters(state);
    EXPECT_EQ(prototype.size, c.declared);
    EXPECT_EQ(state->registry()->get<std::uint32_t>("BitString.size", c.index), c.declared);
    EXPECT_EQ(state->registry()->typeOf(indexedKey("BitString.size", c.index)), ParamUnsigned);
  }
}

TEST(BitStringInitialize, TakesOneRawDrawPerBitPositionZeroFirst) {
  auto state = makeState();
  state->registry()->declare("BitString.size", std::uint32_t(10));
  BitString genotype;
  genotype.declareParameters(state);
  // Seed 1 gives the raw draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464.
  const auto random = seedSimple(state, 1);
  ASSERT_TRUE(genotype.initialize(state));
  EXPECT_EQ(genotype.size, 10u);
  // Each bit is the lowest bit of its raw draw: 41, 18467 and 19169 are odd and give the ones at
  // positions 0, 1 and 4, while the other seven draws are even.
  EXPECT_EQ(textOf(genotype), "1100100000");
  EXPECT_EQ(random->drawRaw(), 5705) << "exactly ten raw draws are taken";
}

// The zero declared beforehand wins over the 7 the genotype is built with, because a declared key
// keeps its value. The size therefore has to be checked in initialize, on what the registry holds.
TEST(BitStringInitialize, RefusesASizeOfZeroNamingTheKey) {
  for (const std::uint32_t index : {0u, 1u}) {
    auto state = makeState();
    state->registry()->declare("BitString.size", std::uint32_t(0), index);
    BitString genotype(7);
    genotype.genotypeIndex = index;
    genotype.declareParameters(state);
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(genotype.initialize(state));
    EXPECT_EQ(errors.text(),
              indexedKey("BitString.size", index) + ": 0 is not a usable size, it must be at least 1\n");
  }
}

TEST(BitStringCopy, KeepsNameIndexAndBitsAndChangesIndependently) {
  auto state = makeState();
  auto original = fromText("0000");
  original->genotypeIndex = 3;
  auto copy = std::static_pointer_cast<BitString>(original->copy());
  EXPECT_EQ(copy->name, "BitString");
  EXPECT_EQ(copy->genotypeIndex, 3u);
  EXPECT_EQ(copy->size, 4u);

  auto mutation = bound(copy->mutationOperators().front(), state);
  // Flips position 2, counted from the left, and the original must not see it.
  script(state, {2});
  mutation->mutate(copy);
  EXPECT_EQ(textOf(*copy), "0010");
  EXPECT_EQ(textOf(*original), "0000");
}

// A position is a drawn code: a string longer than 32768 bits is beyond the 15-bit draws.
TEST(BitStringCodeBits, AreTheBitsOfAPosition) {
  // The highest position is size - 1: 32768 bits need codes up to 32767, which fit 15 bits, and
  // one bit more needs 16. A single position needs no code bits at all.
  const std::pair<std::uint32_t, std::int32_t> cases[] = {
      {1, 0}, {2, 1}, {32768, 15}, {32769, 16}, {40000, 16}};
  for (const auto& [size, bits] : cases) {
    EXPECT_EQ(BitString(size).codeBits(), bits) << size;
  }
}

// Operators carry settings of their own, such as geneProbability on the bit flip, so a shared
// object would pass one caller's setting on to another.
TEST(BitStringOperators, EveryCallMakesNewOperators) {
  BitString genotype;
  EXPECT_NE(genotype.crossoverOperators().front(), genotype.crossoverOperators().front());
  EXPECT_NE(genotype.mutationOperators().front(), genotype.mutationOperators().front());
  EXPECT_NE(std::dynamic_pointer_cast<BitStringCrsOnePoint>(genotype.crossoverOperators().front()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<BitStringMutSimple>(genotype.mutationOperators().front()), nullptr);
}

TEST(BitStringWrite, WritesTheSizeAndOneDigitPerBit) {
  struct Case {
    std::string bits;
    const char* size;
  };
  for (const Case& c : {Case{"10110", "5"}, Case{"", "0"}}) {
    XmlElement element;
    fromText(c.bits)->write(element);
    EXPECT_STREQ(element.elementName(), "BitString");
    EXPECT_STREQ(element.attributeValue("size"), c.size);
    // An empty bit string still has a text, here an empty one. The test must stop on null, because
    // the next line builds a std::string from the pointer.
    ASSERT_NE(element.textAt(0), nullptr);
    EXPECT_EQ(std::string(element.textAt(0)), c.bits);
  }
}

TEST(BitStringRead, ReadsBackWhatWriteWrote) {
  for (const std::string bits : {"10110", "0", ""}) {
    const auto original = fromText(bits);
    const std::string written = writtenBy(*original, &BitString::write);
    // read refuses any size but the genotype's own, so the target gets the right length before it
    // reads.
    BitString target(static_cast<std::uint32_t>(bits.size()));
    ASSERT_TRUE(target.read(reparsed(elementOf(written)))) << bits;
    EXPECT_EQ(textOf(target), bits);
    EXPECT_EQ(writtenBy(target, &BitString::write), written);
    // Bits leave nothing to round, so the exact form is the same text as the shown one.
    EXPECT_EQ(writtenBy(*original, &BitString::writeExact), written);
  }
}

// In "1x1" the first digit is valid and differs from the 0 already held, so storing digits before
// the whole text is checked would show in the bits.
TEST(BitStringRead, RefusesWhatItsWriteCannotHaveMadeAndKeepsItsBits) {
  for (const char* text : {"<BitString size=\"4\">1011</BitString>",  // another size than the genotype's
                           "<BitString size=\"3\">1011</BitString>",  // the text disagrees with the size
                           "<BitString size=\"3\">1x1</BitString>",   // not a bit
                           "<BitString>101</BitString>",              // no size
                           "<BitString size=\"three\">101</BitString>",
                           "<bitstring size=\"3\">101</bitstring>",  // another name
                           "<Binary size=\"3\">101</Binary>"}) {
    const auto genotype = fromText("010");
    EXPECT_FALSE(genotype->read(elementOf(text))) << text;
    EXPECT_EQ(textOf(*genotype), "010") << text;
  }
}

// Side 0 takes the bits before the cut from the first parent and the rest from the second; side 1
// swaps the parents. For 8 bits the cut is at most 7, so the part after it is never empty: cut 7
// with side 0 still takes the last bit from the second parent.
TEST(BitStringCrsOnePoint, DrawsTheCutThenTheSideAndJoinsTheParents) {
  struct Case {
    std::int32_t cut;
    std::int32_t side;
    const char* child;
  };
  const char* parent1 = "11111111";
  const char* parent2 = "00000000";
  for (const Case& c : {Case{3, 0, "11100000"}, Case{3, 1, "00011111"}, Case{0, 0, "00000000"},
                        Case{0, 1, "11111111"}, Case{7, 0, "11111110"}}) {
    auto state = makeState();
    auto draws = script(state, {c.cut, c.side});
    auto crossover = bound<BitStringCrsOnePoint>(state);
    auto child = fromText("01010101");
    EXPECT_TRUE(crossover.mate(fromText(parent1), fromText(parent2), child));
    EXPECT_EQ(textOf(*child), c.child) << "cut " << c.cut << " side " << c.side;
    EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, 7}, {0, 1}}));
  }
}

// Cut 5 must give 11001010 with side 0 and 10101100 with side 1. Writing into a parent may destroy
// bits that are still to be read, so the child takes the place of each parent in turn, with both
// sides.
TEST(BitStringCrsOnePoint, AChildThatIsAParentGetsWhatASeparateChildWould) {
  for (const std::int32_t side : {0, 1}) {
    auto state = makeState();
    auto crossover = bound<BitStringCrsOnePoint>(state);
    auto parent1 = fromText("11001100");
    auto parent2 = fromText("10101010");
    auto separate = fromText("00000000");
    // One pair of draws for each of the three matings below, all alike, so any difference in the
    // results comes from the shared parent.
    script(state, {5, side, 5, side, 5, side});
    crossover.mate(parent1, parent2, separate);
    auto first = fromText("11001100");
    crossover.mate(first, parent2, first);
    auto second = fromText("10101010");
    crossover.mate(parent1, second, second);
    EXPECT_EQ(textOf(*first), textOf(*separate));
    EXPECT_EQ(textOf(*second), textOf(*separate));
  }
}

// A single bit leaves 0 as the only cut, but the draw from 0..0 is still made before the side.
// Side 1 takes everything from the cut on from the first parent, hence the 1.
TEST(BitStringCrsOnePoint, OneBitParentsAlwaysCutAtZero) {
  auto state = makeState();
  auto draws = script(state, {0, 1});
  auto crossover = bound<BitStringCrsOnePoint>(state);
  auto child = fromText("0");
  crossover.mate(fromText("1"), fromText("0"), child);
  EXPECT_EQ(textOf(*child), "1");
  EXPECT_EQ(draws->ranges.front(), Range(0, 0));
}

TEST(BitStringMutSimple, FlipsExactlyTheDrawnBit) {
  struct Case {
    const char* before;
    std::int32_t position;
    const char* after;
  };
  for (const Case& c :
       {Case{"00000000", 0, "10000000"}, Case{"11111111", 7, "11111110"}, Case{"1", 0, "0"}}) {
    auto state = makeState();
    auto draws = script(state, {c.position});
    auto mutation = bound<BitStringMutSimple>(state);
    auto genotype = fromText(c.before);
    EXPECT_TRUE(mutation.mutate(genotype));
    EXPECT_EQ(textOf(*genotype), c.after);
    // The range includes its end, so it has to stop at size - 1; for the one-bit case that is
    // 0..0.
    const auto last = static_cast<std::int32_t>(std::string(c.before).size()) - 1;
    EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, last}}));
  }
}

// For size 0 the range would run from 0 to -1, so mutate has to return before it draws. It still
// reports success.
TEST(BitStringMutSimple, LeavesAnEmptyBitStringAloneWithoutDrawing) {
  auto state = makeState();
  auto draws = script(state, {});
  auto mutation = bound<BitStringMutSimple>(state);
  auto genotype = fromText("");
  EXPECT_TRUE(mutation.mutate(genotype));
  EXPECT_TRUE(genotype->bits.empty());
  EXPECT_TRUE(draws->ranges.empty());
}

// Other tests here take the front of these lists and rely on finding the one-point crossover and
// the simple mutation there.
TEST(BitStringOperators, AreOfferedByNameWithTheOriginalOnesFirst) {
  BitString genotype(8);
  std::string names;
  for (const CrossoverOpP& op : genotype.crossoverOperators()) names += op->name + " ";
  names += "/ ";
  for (const MutationOpP& op : genotype.mutationOperators()) names += op->name + " ";
  EXPECT_EQ(names, "onepoint twopoint uniform / simple bitflip ");
}

// The second parent supplies the positions from the smaller cut up to, but not including, the
// larger: 2 and 5 replace positions 2, 3 and 4. Equal cuts replace nothing. As no cut goes beyond
// 7, the last of the 8 bits comes from the first parent in each case.
TEST(BitStringCrsTwoPoint, TakesTheSecondParentBetweenTheCutsInEitherOrder) {
  struct Case {
    std::int32_t a, b;
    const char* child;
  };
  for (const Case& c :
       {Case{2, 5, "11000111"}, Case{5, 2, "11000111"}, Case{3, 3, "11111111"}, Case{0, 7, "00000001"}}) {
    auto state = makeState();
    auto draws = script(state, {c.a, c.b});
    auto crossover = bound<BitStringCrsTwoPoint>(state);
    auto child = fromText("01010101");
    EXPECT_TRUE(crossover.mate(fromText("11111111"), fromText("00000000"), child));
    EXPECT_EQ(textOf(*child), c.child) << c.a << " " << c.b;
    EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, 7}, {0, 7}}));
    // A child that is its own first parent gets the same.
    script(state, {c.a, c.b});
    // The first mating used up its two draws, which is why the same cuts are scripted again before
    // this one.
    auto self = fromText("11111111");
    crossover.mate(self, fromText("00000000"), self);
    EXPECT_EQ(textOf(*self), c.child);
  }
}

// Draw 0 takes the bit from the first parent and draw 1 from the second, so 0 1 1 0 0 1 gives
// 100110. Each position has one draw, in order from the left.
TEST(BitStringCrsUniform, TakesEachBitFromTheParentItsOwnDrawNames) {
  auto state = makeState();
  auto draws = script(state, {0, 1, 1, 0, 0, 1});
  auto crossover = bound<BitStringCrsUniform>(state);
  auto child = fromText("000000");
  crossover.mate(fromText("111111"), fromText("000000"), child);
  EXPECT_EQ(textOf(*child), "100110");
  EXPECT_EQ(draws->ranges, std::vector<Range>(6, Range(0, 1)));
}

// A bit flips when raw / 32768 is below the chance, so the limit itself does not flip: at 0.5,
// 16383 flips and 16384 stays. At 1.0 even the highest draw, 32767, is below. A chance of 0 counts
// as not assigned and is replaced by one over the size.
TEST(BitStringMutBitFlip, FlipsEachBitWhoseDrawFallsBelowTheGeneChance) {
  struct Case {
    double geneProbability;
    std::vector<std::int32_t> raws;  // fractions raw / 32768
    const char* after;
  };
  const std::vector<Case> cases = {
      // 0.5: draws below 16384 flip.
      {0.5, {0, 16384, 16383, 32767}, "1010"},
      // Not assigned: 1/4 for four bits, so below 8192.
      {0.0, {8191, 8192, 0, 20000}, "1010"},
      {1.0, {32767, 32767, 32767, 32767}, "1111"},
  };
  for (const Case& c : cases) {
    auto state = makeState();
    auto draws = script(state, c.raws);
    auto mutation = bound<BitStringMutBitFlip>(state);
    mutation.geneProbability = c.geneProbability;
    auto genotype = fromText("0000");
    EXPECT_TRUE(mutation.mutate(genotype));
    EXPECT_EQ(textOf(*genotype), c.after) << c.geneProbability;
    // A bit uses up its draw whether it flips or not, so four bits take all four.
    EXPECT_TRUE(draws->exhausted());
  }
}

}  // namespace
}  // namespace vendil

/*
 * Pins down how Binary turns real numbers into bit strings and back, and how its operators and XML
 * forms keep bits, codes and real values in step. Settings go through the registry into
 * initialize, which fixes the bit count and draws the values; decode goes the other way, from the
 * bits to codes and truncated reals. Most operator tests build genotypes by hand and script the
 * draws, so each expected child follows from the listed numbers. A state has to be seeded or
 * scripted before the call that draws from it.
 */
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Format.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/binary/Binary.h>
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

// Seed 15040 makes the first raw draw 16384, the middle of the range.
constexpr std::uint32_t middleDrawSeed = 15040;

// The brace lists below rely on this member order: Settings{-5, 5, 2, 3} is three variables over
// -5..5 with two decimal places. The defaults equal the ones Binary declares itself.
struct Settings {
  std::int32_t lbound = 0;
  std::int32_t ubound = 10;
  std::int32_t precision = 1;
  std::int32_t dimension = 1;
};

// Declares the settings as a host would, before the genotype's own declarations.
std::shared_ptr<Binary> declared(const StateP& state, const Settings& s, std::uint32_t index = 0) {
  // These declarations must come before declareParameters, since a key that is already declared
  // keeps its value against the genotype's default. The index becomes a suffix of the key, as in
  // Binary.ubound2, and index 0 adds none.
  Registry& registry = *state->registry();
  registry.declare("Binary.lbound", std::int32_t(s.lbound), index);
  registry.declare("Binary.ubound", std::int32_t(s.ubound), index);
  registry.declare("Binary.precision", std::int32_t(s.precision), index);
  registry.declare("Binary.dimension", std::int32_t(s.dimension), index);
  auto genotype = std::make_shared<Binary>();
  // Must be set before declareParameters, which uses it to choose the keys.
  genotype->genotypeIndex = index;
  genotype->declareParameters(state);
  return genotype;
}

// Position 0 is the leftmost digit and the most significant bit, so 0111111 is code 63. Any
// character other than 1 becomes a zero bit.
std::vector<bool> bitsOf(const std::string& text) {
  std::vector<bool> bits;
  for (const char c : text) {
    bits.push_back(c == '1');
  }
  return bits;
}

std::string textOf(const std::vector<bool>& bits) {
  std::string text;
  for (const bool bit : bits) {
    text += bit ? '1' : '0';
  }
  return text;
}

// A genotype with the default coding (7 bits over 0..10, one decimal place) and the given variables.
std::shared_ptr<Binary> withVariables(const std::vector<std::string>& variables) {
  auto genotype = std::make_shared<Binary>();
  genotype->lowerBound = 0;
  genotype->upperBound = 10;
  genotype->precision = 1;
  // Seven bits cover the 100 steps of 0.1 over 0..10, since 2^7 - 1 is 127. The number is fixed,
  // so each text passed in must have seven digits.
  genotype->bitsPerVariable = 7;
  genotype->dimension = static_cast<std::int32_t>(variables.size());
  for (const std::string& text : variables) {
    genotype->variables.push_back(bitsOf(text));
  }
  // One entry per variable, but holding zeros: they need not match the bits until decode has run.
  genotype->decimalValues.resize(variables.size());
  genotype->realValues.resize(variables.size());
  return genotype;
}

// The lookup with index 1 and the plain name Binary.dimension1 reach the same entry.
TEST(BinaryParameters, DeclaresTheFourKeysWithTheirDefaults) {
  auto state = makeState();
  Binary genotype;
  genotype.genotypeIndex = 1;
  genotype.declareParameters(state);
  const Registry& registry = *state->registry();
  EXPECT_EQ(registry.get<std::int32_t>("Binary.lbound", 1), 0);
  EXPECT_EQ(registry.get<std::int32_t>("Binary.ubound", 1), 10);
  EXPECT_EQ(registry.get<std::int32_t>("Binary.precision", 1), 1);
  EXPECT_EQ(registry.get<std::int32_t>("Binary.dimension", 1), 1);
  EXPECT_EQ(registry.typeOf("Binary.dimension1"), ParamInt);
}

// The middle draw is 5.0 in 0..10. Its code is 5.0 x 127 = 635, divided by the width 10 in
// integers, which gives 63 or 0111111. Decoding 63 would give 4.9, so realValues still holds the
// drawn value after initialize and not a decoded one.
TEST(BinaryInitialize, CodesTheMiddleDrawAndReportsEveryStep) {
  std::ostringstream trace;
  auto state = makeState(&trace);
  auto genotype = declared(state, Settings{});
  seedSimple(state, middleDrawSeed);
  ASSERT_TRUE(genotype->initialize(state));
  EXPECT_EQ(genotype->valueCount, 100.0);
  EXPECT_EQ(genotype->bitsPerVariable, 7);
  EXPECT_EQ(genotype->realValues, std::vector<double>{5.0});
  EXPECT_EQ(genotype->decimalValues, std::vector<std::int32_t>{63});
  EXPECT_EQ(textOf(genotype->variables[0]), "0111111");
  EXPECT_EQ(
      trace.str(),
      "numIndividual 100\nnumBits 7\nRealna vrijednost: 5\nDekadska vrijednost: 63\nGenotip:\n0111111\n");
}

// Both states get the same seed right before their own initialize. A draw made only while tracing
// would shift the later ones, and with three variables such a shift shows in the values.
TEST(BinaryInitialize, DrawsTheSameWithTheTraceSuppressed) {
  std::ostringstream trace;
  auto traced = makeState(&trace);
  auto silent = makeState(nullptr);
  const Settings three{-5, 5, 2, 3};
  auto shown = declared(traced, three);
  auto hidden = declared(silent, three);
  seedSimple(traced, 7);
  shown->initialize(traced);
  seedSimple(silent, 7);
  hidden->initialize(silent);
  EXPECT_EQ(hidden->variables, shown->variables);
  EXPECT_EQ(hidden->realValues, shown->realValues);
  EXPECT_EQ(shown->variables.size(), 3u);
  EXPECT_NE(trace.str().find("Genotip:\n"), std::string::npos);
}

// The step count is the width times 10^precision, and the codes must reach that number: 64 steps
// need the codes 0 to 64, one more than 6 bits can hold, hence 7. For 1000 steps 10 bits are
// enough, as their highest code is 1023, and a single step needs one bit.
TEST(BinaryInitialize, TakesAsManyBitsAsTheStepCountHasBinaryDigits) {
  struct Case {
    Settings settings;
    double valueCount;
    std::int32_t bits;
  };
  for (const Case& c : {Case{{0, 10, 1, 1}, 100, 7}, Case{{0, 64, 0, 1}, 64, 7},
                        Case{{0, 100, 1, 1}, 1000, 10}, Case{{-1, 0, 0, 2}, 1, 1}}) {
    auto state = makeState();
    auto genotype = declared(state, c.settings);
    ASSERT_TRUE(genotype->initialize(state));
    EXPECT_EQ(genotype->valueCount, c.valueCount);
    EXPECT_EQ(genotype->bitsPerVariable, c.bits) << "value count " << c.valueCount;
    for (const auto& variable : genotype->variables) {
      EXPECT_EQ(variable.size(), static_cast<std::size_t>(c.bits));
    }
  }
}

// A refusal returns false, writes one message naming the indexed key to std::cerr and leaves the
// trace empty, so the checks have to come before the first trace output. Precision 9 over 0..10,
// for example, would mean 10^10 steps, far beyond 2^31.
TEST(BinaryInitialize, RefusesParametersThatAdmitNoCoding) {
  struct Case {
    Settings settings;
    std::uint32_t index;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{10, 10, 1, 1}, 0, "Binary.ubound: 10 is not above Binary.lbound 10\n"},
      {{5, -5, 1, 1}, 2, "Binary.ubound2: -5 is not above Binary.lbound2 5\n"},
      {{0, 10, -1, 1}, 0, "Binary.precision: -1 is negative\n"},
      {{0, 10, 1, 0}, 0, "Binary.dimension: 0 is below 1\n"},
      {{0, 10, 9, 1},
       0,
       "Binary.precision: 9 with Binary.lbound 0 and Binary.ubound 10"
       " is too fine: (2^bits - 1) x (ubound - lbound) and 10^precision x each bound must stay below 2^31\n"},
      // 1e6 steps fit, but codes times the width of 10000 do not.
      {{0, 10000, 2, 1},
       0,
       "Binary.precision: 2 with Binary.lbound 0 and Binary.ubound 10000"
       " is too fine: (2^bits - 1) x (ubound - lbound) and 10^precision x each bound must stay below 2^31\n"},
      // Scaled bounds beyond 32 bits, though the interval itself is narrow.
      {{300000000, 300000001, 1, 1},
       0,
       "Binary.precision: 1 with Binary.lbound 300000000 and Binary.ubound 300000001"
       " is too fine: (2^bits - 1) x (ubound - lbound) and 10^precision x each bound must stay below 2^31\n"},
      {{-2000000000, 2000000000, 0, 1},
       0,
       "Binary.precision: 0 with Binary.lbound -2000000000 and Binary.ubound 2000000000"
       " is too fine: (2^bits - 1) x (ubound - lbound) and 10^precision x each bound must stay below 2^31\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream trace;
    auto state = makeState(&trace);
    auto genotype = declared(state, c.settings, c.index);
    // Lives for one pass of the loop, so its text holds the message of this case only.
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(genotype->initialize(state));
    EXPECT_EQ(errors.text(), c.message);
    EXPECT_EQ(trace.str(), "") << c.message;
  }
}

// The product is 2147450880, just 32768 short of 2^31. An interval wider by one would already go
// past the limit.
TEST(BinaryInitialize, AcceptsTheWidestCodingThatFits) {
  // 2^15 steps need 16 bits; 65535 codes times a width of 32768 stays below 2^31.
  auto state = makeState();
  auto genotype = declared(state, Settings{-16384, 16384, 0, 2});
  testsupport::Capture errors(std::cerr);
  EXPECT_TRUE(genotype->initialize(state));
  EXPECT_EQ(errors.text(), "");
  EXPECT_EQ(genotype->bitsPerVariable, 16);
}

// The real value is code x 10 / 127, cut to one decimal place and not rounded: 63 gives 4.96 and
// so 4.9, 64 gives 5.04 and so 5.0. Only the code of all ones reaches the upper bound.
TEST(BinaryDecode, RecomputesCodesAndTruncatedRealValues) {
  struct Case {
    std::string bits;
    std::int32_t code;
    double real;
  };
  for (const Case& c : {Case{"0111111", 63, 4.9}, Case{"1111111", 127, 10.0}, Case{"0000000", 0, 0.0},
                        Case{"1000000", 64, 5.0}}) {
    auto genotype = withVariables({c.bits});
    EXPECT_TRUE(genotype->decode());
    EXPECT_EQ(genotype->decimalValues[0], c.code) << c.bits;
    EXPECT_DOUBLE_EQ(genotype->realValues[0], c.real) << c.bits;
  }
}

// The scaled code is an offset from the lower bound: 127 stands for the whole width of 8 and gives
// -5 + 8 = 3, while 0 gives -5 itself.
TEST(BinaryDecode, AllOnesAndAllZerosGiveTheBoundsOfANegativeInterval) {
  auto genotype = withVariables({"1111111", "0000000"});
  genotype->lowerBound = -5;
  genotype->upperBound = 3;
  genotype->decode();
  EXPECT_EQ(genotype->realValues, (std::vector<double>{3.0, -5.0}));
}

TEST(BinaryCopy, KeepsEveryFieldAndChangesIndependently) {
  auto state = makeState();
  auto original = declared(state, Settings{0, 10, 1, 2}, 4);
  original->initialize(state);
  auto copy = std::static_pointer_cast<Binary>(original->copy());
  EXPECT_EQ(copy->name, "Binary");
  EXPECT_EQ(copy->genotypeIndex, 4u);
  EXPECT_EQ(copy->variables, original->variables);
  EXPECT_EQ(copy->realValues, original->realValues);
  EXPECT_EQ(copy->valueCount, original->valueCount);

  const auto before = original->variables;
  auto mutation = bound(copy->mutationOperators().front(), state);
  // Position 0 of variable 1. A flip changes its bit whatever initialize drew, so the copy is
  // bound to differ from the original.
  script(state, {0, 1});
  mutation->mutate(copy);
  EXPECT_NE(copy->variables, before);
  EXPECT_EQ(original->variables, before);
}

TEST(BinaryWrite, WritesTheDimensionAndTabLedRealValues) {
  auto genotype = withVariables({"0000000", "0000000", "0000000"});
  genotype->realValues = {3.5, 7.1, 1.0 / 3.0};
  XmlElement element;
  genotype->write(element);
  EXPECT_STREQ(element.elementName(), "Binary");
  EXPECT_STREQ(element.attributeValue("size"), "3");
  EXPECT_STREQ(element.textAt(0), "\t3.5\t7.1\t0.333333");
}

// A genotype of the settings, initialised from the seed, then mutated so that its values are decoded
// ones (which the shown form rounds: seven significant digits over 0..100 with five places).
std::shared_ptr<Binary> evolved(const StateP& state, const Settings& settings, std::uint32_t seed) {
  auto genotype = declared(state, settings);
  seedSimple(state, seed);
  genotype->initialize(state);
  auto mutation = bound(genotype->mutationOperators().front(), state);
  for (int step = 0; step < 5; ++step) {
    mutation->mutate(genotype);
  }
  return genotype;
}

// Two genotypes of that coding from different seeds: one to write, one to read into.
std::pair<std::shared_ptr<Binary>, std::shared_ptr<Binary>> writerAndReader() {
  auto state = makeState();
  // This makes 10^7 steps, which need 24 bits because 2^23 is only 8388608. The highest code times
  // the width of 100 is 1677721500, still below 2^31.
  const Settings fine{0, 100, 5, 3};
  return {evolved(state, fine, 11), evolved(state, fine, 12)};
}

// The target starts with values from another seed, so the equal fields afterwards come from the
// element. Writing the target again must give the same text, so nothing is lost on the way.
TEST(BinaryRead, TheExactElementRestoresBitsCodesAndValues) {
  const auto [original, target] = writerAndReader();
  const std::string exact = writtenBy(*original, &Binary::writeExact);
  ASSERT_TRUE(target->read(reparsed(elementOf(exact))));
  EXPECT_EQ(target->variables, original->variables);
  EXPECT_EQ(target->decimalValues, original->decimalValues);
  EXPECT_EQ(target->realValues, original->realValues);
  EXPECT_EQ(writtenBy(*target, &Binary::writeExact), exact);
}

// The shown form carries six significant digits, fewer than the values need. Reading it therefore
// yields the rounded values, and the codes are computed from those and not taken from the
// original.
TEST(BinaryRead, TheShownElementGivesItsRoundedValuesCodedAsInitialisationCodes) {
  const auto [original, target] = writerAndReader();
  const std::string shown = writtenBy(*original, &Binary::write);
  ASSERT_TRUE(target->read(reparsed(elementOf(shown))));
  EXPECT_EQ(writtenBy(*target, &Binary::write), shown);
  EXPECT_NE(target->realValues, original->realValues) << "the shown form rounds";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(target->realValues[i], std::stod(formatNumber(original->realValues[i])));
    // The lower bound is 0, so nothing is subtracted first. The product is cut to an integer and
    // then divided by the width of 100 in integers.
    const auto code = static_cast<std::int32_t>(target->realValues[i] * (std::pow(2.0, 24) - 1)) / 100;
    EXPECT_EQ(target->decimalValues[i], code);
    // Decoding works on a copy because it would overwrite the target's own values, which the
    // following passes still compare. It derives the code from the bits alone, so bits that were
    // not updated by read would show here.
    auto decoded = std::static_pointer_cast<Binary>(target->copy());
    decoded->decode();
    EXPECT_EQ(decoded->decimalValues[i], code) << "the bits hold the code";
  }
}

// Both spellings must end in the same bits. Over -5..5 the value 0 lies 5 above the lower bound,
// so its code is 5 x 127 = 635, divided by 10, which is 63. For 2.5 it is 7.5 x 127, cut to 952,
// which gives 95.
TEST(BinaryRead, ALeadingTabAndMinusZeroReadAsTheSameValues) {
  auto state = makeState();
  auto plain = declared(state, Settings{-5, 5, 1, 2});
  plain->initialize(state);
  auto spelled = std::static_pointer_cast<Binary>(plain->copy());
  XmlElement withTab = XmlElement::createTopElement("Binary");
  withTab.addAttribute("size", "2");
  withTab.addText("\t-0\t2.5");
  ASSERT_TRUE(spelled->read(withTab));
  ASSERT_TRUE(plain->read(elementOf("<Binary size=\"2\">0 2.5</Binary>")));
  // 0.0 and -0.0 compare equal, so this check accepts either sign of zero.
  EXPECT_EQ(spelled->realValues, (std::vector<double>{0.0, 2.5}));
  EXPECT_EQ(spelled->decimalValues, (std::vector<std::int32_t>{63, 95}));
  EXPECT_EQ(spelled->variables, plain->variables);
  EXPECT_EQ(textOf(spelled->variables[0]), "0111111");
}

// All of an element has to be checked before any of it is stored: in "1 10.5" the first value fits
// and only the second is out of range, yet the genotype must stay as it was.
TEST(BinaryRead, RefusesWhatDoesNotFitItsCodingAndKeepsItsValues) {
  for (const char* text : {"<Binary size=\"3\">1 2 3</Binary>",  // another dimension
                           "<Binary size=\"2\">1 2 3</Binary>",  // more values than the size says
                           "<Binary size=\"2\">1</Binary>",
                           "<Binary size=\"2\">1 10.5</Binary>",  // beyond the upper bound
                           "<Binary size=\"2\">-0.1 1</Binary>",  // below the lower bound
                           "<Binary size=\"2\">1 two</Binary>", "<Binary size=\"2\">1 nan</Binary>",
                           "<Binary size=\"2\" codes=\"1\">1 2</Binary>",      // one code for two values
                           "<Binary size=\"2\" codes=\"1 128\">1 2</Binary>",  // a code beyond seven bits
                           "<Binary size=\"2\" codes=\"1 -1\">1 2</Binary>", "<Tree size=\"2\">1 2</Tree>"}) {
    auto state = makeState();
    auto genotype = declared(state, Settings{0, 10, 1, 2});
    genotype->initialize(state);
    // Copied by value before the read, since a partial read would change the genotype itself.
    const auto before = *genotype;
    EXPECT_FALSE(genotype->read(elementOf(text))) << text;
    EXPECT_EQ(genotype->variables, before.variables) << text;
    EXPECT_EQ(genotype->realValues, before.realValues) << text;
  }
  // Without initialize there is no coding to read into, so even an element without values is
  // refused.
  Binary uninitialised;
  EXPECT_FALSE(uninitialised.read(elementOf("<Binary size=\"0\"></Binary>")));
}

// One cut from 0..6 is shared by the variables, then each draws its own side. Side 0 takes the
// bits before the cut from the first parent and the rest from the second, side 1 the other way
// round, so cut 3 gives 1110000 and 0001111. Cut 0 with side 0 takes nothing from the first
// parent.
TEST(BinaryCrsOnePoint, DrawsOneCutThenOneSidePerVariableAndDecodes) {
  struct Case {
    std::vector<std::int32_t> draws;
    std::string child0;
    std::string child1;
  };
  const std::vector<Case> cases = {
      {{3, 0, 1}, "1110000", "0001111"},
      {{0, 0, 1}, "0000000", "1111111"},
      {{6, 1, 0}, "0000001", "1111110"},
  };
  for (const Case& c : cases) {
    auto state = makeState();
    auto draws = script(state, c.draws);
    auto crossover = bound<BinaryCrsOnePoint>(state);
    // Starts with a mixed pattern, so a bit that mate did not write would show in the result.
    auto child = withVariables({"0101010", "0101010"});
    EXPECT_TRUE(
        crossover.mate(withVariables({"1111111", "1111111"}), withVariables({"0000000", "0000000"}), child));
    EXPECT_EQ(textOf(child->variables[0]), c.child0);
    EXPECT_EQ(textOf(child->variables[1]), c.child1);
    EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, 6}, {0, 1}, {0, 1}}));
    // Decoding the expected bits separately gives the values that mate must have left in the
    // child, so it has to decode after joining.
    auto expected = withVariables({c.child0, c.child1});
    expected->decode();
    EXPECT_EQ(child->realValues, expected->realValues);
    EXPECT_EQ(child->decimalValues, expected->decimalValues);
  }
}

// With cut 4 and side 0 both matings must give 1100101. The script holds the same two draws twice,
// once for each call, so the only difference is that the second child is also the second parent
// and its bits are still needed while the child is built.
TEST(BinaryCrsOnePoint, AChildThatIsAParentGetsWhatASeparateChildWould) {
  auto state = makeState();
  auto crossover = bound<BinaryCrsOnePoint>(state);
  script(state, {4, 0, 4, 0});
  auto separate = withVariables({"0000000"});
  crossover.mate(withVariables({"1100110"}), withVariables({"1010101"}), separate);
  auto parent2 = withVariables({"1010101"});
  crossover.mate(withVariables({"1100110"}), parent2, parent2);
  EXPECT_EQ(parent2->variables, separate->variables);
  EXPECT_EQ(parent2->realValues, separate->realValues);
}

TEST(BinaryMutSimple, DrawsThePositionThenTheVariableFlipsAndDecodes) {
  struct Case {
    std::int32_t position;
    std::int32_t variable;
    std::string variable0;
    std::string variable1;
  };
  for (const Case& c : {Case{0, 0, "1000000", "0000000"}, Case{6, 1, "0000000", "0000001"}}) {
    auto state = makeState();
    auto draws = script(state, {c.position, c.variable});
    auto mutation = bound<BinaryMutSimple>(state);
    auto genotype = withVariables({"0000000", "0000000"});
    EXPECT_TRUE(mutation.mutate(genotype));
    EXPECT_EQ(textOf(genotype->variables[0]), c.variable0);
    EXPECT_EQ(textOf(genotype->variables[1]), c.variable1);
    EXPECT_EQ(draws->ranges, (std::vector<Range>{{0, 6}, {0, 1}}));
  }
  // Position 0 is the highest of the seven bits, so the flip gives code 64, and 640 / 127 = 5.04
  // is cut to 5.0. Without a decode in mutate both fields would still be zero.
  auto state = makeState();
  script(state, {0, 0});
  auto mutation = bound<BinaryMutSimple>(state);
  auto genotype = withVariables({"0000000"});
  mutation.mutate(genotype);
  EXPECT_EQ(genotype->decimalValues[0], 64);
  EXPECT_EQ(genotype->realValues[0], 5.0);
}

}  // namespace
}  // namespace vendil

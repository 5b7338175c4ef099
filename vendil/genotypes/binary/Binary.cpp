/*
 * Codes real variables between integer bounds as bit strings of one fixed width, holding each
 * variable three ways: bits, integer code and real value. Initialising checks the parameters,
 * derives the width, then draws each variable from real to code to bits. Crossover and mutation
 * touch only the bits, so each ends with decode, which goes the other way and refreshes codes and
 * reals. Plain writing stores the reals, exact writing adds the codes, and read rebuilds the bits
 * from either form.
 */
#include <vendil/genotypes/binary/Binary.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <vendil/framework/Format.h>
#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Bits.h>
#include <vendil/genotypes/RealText.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// Codes and scaled values are signed 32-bit integers.
constexpr double codeLimit = 2147483648.0;

// The number of binary digits of a count of steps, computed as it always has been (64 gives 7).
std::int32_t binaryDigits(double steps) {
  return static_cast<std::int32_t>(std::log(steps) / std::log(2.0) + 1);
}

}  // namespace

Binary::Binary() { name = "Binary"; }

bool Binary::initialize(const StateP& state) {
  const Registry& registry = *state->registry();
  lowerBound = registry.get<std::int32_t>(name + ".lbound", genotypeIndex);
  upperBound = registry.get<std::int32_t>(name + ".ubound", genotypeIndex);
  precision = registry.get<std::int32_t>(name + ".precision", genotypeIndex);
  dimension = registry.get<std::int32_t>(name + ".dimension", genotypeIndex);
  // Has to pass before the lines below: it ensures that upperBound - lowerBound fits in 32 bits
  // and that the logarithm is taken of a positive step count.
  if (!parametersUsable(state->errors())) {
    return false;
  }
  valueCount = scale() * (upperBound - lowerBound);
  // Bounds 0 to 10 with precision 1 give 100 steps, hence 7 bits and codes 0 to 127.
  bitsPerVariable = binaryDigits(valueCount);
  const auto count = static_cast<std::size_t>(dimension);
  variables.assign(count, {});
  decimalValues.assign(count, 0);
  realValues.assign(count, 0.0);

  std::ostream* trace = state->trace();
  if (trace != nullptr) {
    *trace << "numIndividual " << formatNumber(valueCount) << std::endl;
    *trace << "numBits " << bitsPerVariable << std::endl;
  }
  // One raw draw of the run's source per variable, in order.
  for (std::size_t i = 0; i < count; ++i) {
    drawVariable(i, state->randomizer()->drawRawFraction(), trace);
  }
  if (trace != nullptr) {
    *trace << "Genotip:" << std::endl;
    for (const auto& bits : variables) {
      *trace << bitText(bits) << std::endl;
    }
  }
  return true;
}

bool Binary::parametersUsable(std::ostream& errors) const {
  const auto key = [this](const char* suffix) { return indexedKey(name + suffix, genotypeIndex); };
  // Taken in 64 bits because the bounds are not yet limited: -2000000000 and 2000000000 lie
  // 4000000000 apart, which overflows 32 bits.
  const std::int64_t range = static_cast<std::int64_t>(upperBound) - lowerBound;
  if (range <= 0) {
    errors << key(".ubound") << ": " << upperBound << " is not above " << key(".lbound") << " " << lowerBound
           << std::endl;
    return false;
  }
  if (precision < 0) {
    errors << key(".precision") << ": " << precision << " is negative" << std::endl;
    return false;
  }
  if (dimension < 1) {
    errors << key(".dimension") << ": " << dimension << " is below 1" << std::endl;
    return false;
  }
  // The three limits protect the 32-bit casts in drawVariable and codeOf. Bounds 0 to 10000 with
  // precision 3 give 10000000 steps, which fit, but need 24 bits, and 16777215 x 10000 is far over
  // the limit, so they are refused.
  const double p10 = scale();
  const double steps = p10 * static_cast<double>(range);
  const double widestBound =
      std::max(std::abs(static_cast<double>(lowerBound)), std::abs(static_cast<double>(upperBound)));
  // Checked in this order so that the digit count is only taken of a count that fits.
  const bool fits = steps < codeLimit && widestBound * p10 < codeLimit &&
                    (std::pow(2.0, binaryDigits(steps)) - 1) * static_cast<double>(range) < codeLimit;
  if (!fits) {
    errors
        << key(".precision") << ": " << precision << " with " << key(".lbound") << " " << lowerBound
        << " and " << key(".ubound") << " " << upperBound
        << " is too fine: (2^bits - 1) x (ubound - lbound) and 10^precision x each bound must stay below 2^31"
        << std::endl;
    return false;
  }
  return true;
}

double Binary::scale() const { return std::pow(10.0, precision); }

double Binary::maxCode() const { return std::pow(2.0, bitsPerVariable) - 1; }

void Binary::drawVariable(std::size_t i, double r, std::ostream* trace) {
  const double p10 = scale();
  // The draw is cut to a whole number of precision steps: with bounds 0 to 10 and precision 1, r =
  // 0.375 gives 37.5, kept as 37, and so the real value 3.7.
  const auto scaled = static_cast<std::int32_t>(r * p10 * (upperBound - lowerBound) + lowerBound * p10);
  const double real = scaled / p10;
  realValues[i] = real;
  const std::int32_t code = codeOf(real);
  decimalValues[i] = code;
  if (trace != nullptr) {
    *trace << "Realna vrijednost: " << formatNumber(real) << std::endl;
    *trace << "Dekadska vrijednost: " << code << std::endl;
  }
  encode(i, code);
}

std::int32_t Binary::codeOf(double real) const {
  // The cast applies to the product, so the division is between integers and drops its remainder:
  // 3.7 with 7 bits gives 469.9, then 469, then 469 / 10 = 46.
  return static_cast<std::int32_t>((real - lowerBound) * maxCode()) / (upperBound - lowerBound);
}

void Binary::encode(std::size_t i, std::int32_t code) {
  std::vector<bool>& bits = variables[i];
  bits.assign(static_cast<std::size_t>(bitsPerVariable), false);
  // Filled from the last position back, so position 0 holds the highest bit, the order decode
  // reads: 46 in 7 bits is 0101110. The remainder test needs a code that is not negative.
  for (auto c = bits.size(); c-- > 0;) {
    bits[c] = code % 2 == 1;
    code /= 2;
  }
}

GenotypeP Binary::copy() const { return std::make_shared<Binary>(*this); }

std::vector<CrossoverOpP> Binary::crossoverOperators() { return {std::make_shared<BinaryCrsOnePoint>()}; }

std::vector<MutationOpP> Binary::mutationOperators() { return {std::make_shared<BinaryMutSimple>()}; }

std::uint64_t Binary::estimateBytes(const StateP& state, std::string* setting) const {
  // Reads the registry first because the estimate may be wanted before initialize has set
  // dimension, which serves only when the key has no value. The cast relies on declareParameters
  // declaring the key as std::int32_t.
  const auto declared = state->registry()->value(name + ".dimension", genotypeIndex);
  const std::int32_t count = declared ? *static_cast<const std::int32_t*>(declared.get()) : dimension;
  *setting = indexedKey(name + ".dimension", genotypeIndex) + " " + std::to_string(count);
  // Per variable: its bit sequence (codes take at most 32 bits, one word on the heap), its code and
  // its real value.
  const std::uint64_t perVariable =
      sizeof(std::vector<bool>) + heapBlockBytes + 8 + sizeof(std::int32_t) + sizeof(double);
  // The three extra blocks are those of the outer vectors for bits, codes and reals. A negative
  // dimension counts as 0, since converting it to unsigned would give an enormous size.
  return genotypeObjectBytes + 3 * heapBlockBytes +
         static_cast<std::uint64_t>(std::max(count, 0)) * perVariable;
}

void Binary::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".lbound", std::int32_t(0), genotypeIndex);
  registry.declare(name + ".ubound", std::int32_t(10), genotypeIndex);
  registry.declare(name + ".precision", std::int32_t(1), genotypeIndex);
  registry.declare(name + ".dimension", std::int32_t(1), genotypeIndex);
}

void Binary::write(XmlElement& element) const { writeValues(element, formatNumber); }

void Binary::writeExact(XmlElement& element) const {
  // The codes go along because a real value does not always lead back to its code: with bounds 0
  // to 10 and precision 1, code 46 decodes to 3.6, but codeOf(3.6) is 45.
  writeValues(element, formatExact);
  std::string codes;
  for (const std::int32_t code : decimalValues) {
    codes += codes.empty() ? "" : " ";
    codes += std::to_string(code);
  }
  element.addAttribute("codes", codes.c_str());
}

void Binary::writeValues(XmlElement& element, std::string (*format)(double)) const {
  writeRealText(element, "Binary", dimension, realValues, format);
}

bool Binary::read(const XmlElement& element) {
  std::uint64_t count = 0;
  const std::vector<std::string_view> words = wordsOf(textOf(element));
  // A genotype without a coding (never initialised) has no bits to put the values in.
  if (!hasName(element, "Binary") || bitsPerVariable <= 0 || !readCount(element, "size", count) ||
      count != static_cast<std::uint64_t>(dimension) || words.size() != count) {
    return false;
  }
  std::vector<double> reals(count);
  std::vector<std::int32_t> codes(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!readNumber(words[i], reals[i]) || !(reals[i] >= lowerBound && reals[i] <= upperBound)) {
      return false;
    }
    // Stands only when the element has no codes attribute; otherwise the written code replaces it
    // below.
    codes[i] = codeOf(reals[i]);
  }
  if (const char* written = element.attributeValue("codes")) {
    const std::vector<std::string_view> codeWords = wordsOf(written);
    if (codeWords.size() != count) {
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const char* end = codeWords[i].data() + codeWords[i].size();
      const auto result = std::from_chars(codeWords[i].data(), end, codes[i]);
      // The whole word must be a number, so "46x" fails, and the code must fit the width, since
      // encode would silently drop higher bits.
      if (result.ec != std::errc() || result.ptr != end || codes[i] < 0 || codes[i] > maxCode()) {
        return false;
      }
    }
  }
  // Members change only from here on, after the last possible refusal. The reals stay as written
  // instead of being decoded: a drawn 3.7 has code 46, which decode would turn into 3.6.
  realValues = std::move(reals);
  decimalValues = codes;
  for (std::size_t i = 0; i < count; ++i) {
    encode(i, codes[i]);
  }
  return true;
}

bool Binary::decode() {
  const double p10 = scale();
  const double top = maxCode();
  for (std::size_t i = 0; i < variables.size(); ++i) {
    std::int32_t code = 0;
    for (const bool bit : variables[i]) {
      code = code * 2 + (bit ? 1 : 0);
    }
    decimalValues[i] = code;
    // Code 0 gives the lower bound and the highest code the upper one. Between them the value is
    // cut to the precision, toward zero: 46 of 127 over 0 to 10 is 3.62, kept as 3.6.
    const double real = lowerBound + static_cast<double>(upperBound - lowerBound) * code / top;
    realValues[i] = std::trunc(real * p10) / p10;
  }
  return true;
}

bool BinaryCrsOnePoint::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  const auto& first = static_cast<const Binary&>(*parent1);
  const auto& second = static_cast<const Binary&>(*parent2);
  auto& target = static_cast<Binary&>(*child);
  // One cut for every variable, then one side per variable.
  const std::int32_t cut = state->randomizer()->drawInteger(0, first.bitsPerVariable - 1);
  // The loop runs over the first parent's variables, so the other two need at least as many. With
  // cut 3, parents 0101110 and 1000001 give 0100001 for side 0 and 1001110 for side 1.
  for (std::size_t i = 0; i < first.variables.size(); ++i) {
    const std::int32_t side = state->randomizer()->drawInteger(0, 1);
    mixAtCut(first.variables[i], second.variables[i], target.variables[i], static_cast<std::size_t>(cut),
             side);
  }
  // Without this the child would keep the codes and reals of its former bits.
  target.decode();
  return true;
}

bool BinaryMutSimple::mutate(const GenotypeP& genotype) {
  auto& binary = static_cast<Binary&>(*genotype);
  // The bit position is drawn before the variable.
  const std::int32_t k = state->randomizer()->drawInteger(0, binary.bitsPerVariable - 1);
  const std::int32_t j = state->randomizer()->drawInteger(0, binary.dimension - 1);
  // The effect depends on the position: in 0101110 (46, real 3.6 over 0 to 10), flipping position
  // 0 gives 110 and 8.6, flipping position 6 gives 47 and 3.7.
  binary.variables[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)].flip();
  binary.decode();
  return true;
}

}  // namespace vendil

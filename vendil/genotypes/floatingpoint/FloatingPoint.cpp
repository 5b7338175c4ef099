/*
 * Holds a vector of doubles between per-dimension bounds and turns registry entries into the
 * settings that limit and vary it. initialize has readSettings check the entries and build one
 * Settings object, then draws the values from its bounds. Copies share that object as constant
 * data, and the crossover and mutation operators reach the bounds through the genotype they
 * change. Until initialize succeeds the settings are null: read then refuses its element, and the
 * operators, which dereference them, must not run.
 */
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>

#include <algorithm>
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
#include <vendil/genotypes/RealText.h>
#include <vendil/genotypes/floatingpoint/FloatingPointOps.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// One bound per dimension from a text of one real (for every dimension) or one real per
// dimension; false, after one line naming the key, for anything else.
bool readBounds(const std::string& key, const std::string& text, std::size_t dimension,
                std::vector<double>& bounds, std::ostream& errors) {
  const std::vector<std::string_view> words = wordsOf(text);
  // With dimension 3, "0" serves all three and "0 -1 2" gives one each, while two words are
  // refused. An empty text is refused too, since readSettings has already ruled out dimension 0.
  if (words.size() != 1 && words.size() != dimension) {
    errors << "Error: " << key << " must hold one real or " << dimension << " (one per dimension), not \""
           << text << "\"" << std::endl;
    return false;
  }
  bounds.assign(dimension, 0.0);
  for (std::size_t i = 0; i < dimension; ++i) {
    const std::string_view word = words[words.size() == 1 ? 0 : i];
    // Infinities and NaN are refused here because a range computed from them would spoil the
    // initial draw and the reflection.
    if (!readNumber(word, bounds[i]) || !std::isfinite(bounds[i])) {
      errors << "Error: " << key << " must hold finite reals, not \"" << word << "\"" << std::endl;
      return false;
    }
  }
  return true;
}

// False, after one line naming the key, unless the value is at least the least it may be.
bool atLeast(const std::string& key, double value, double least, std::ostream& errors) {
  // NaN fails the first comparison; positive infinity passes it and is stopped by the second.
  if (value >= least && std::isfinite(value)) {
    return true;
  }
  errors << "Error: " << key << " must be at least " << formatNumber(least) << ", not " << formatNumber(value)
         << std::endl;
  return false;
}

}  // namespace

// With bounds 0 and 10, 12 becomes 8 and -3 becomes 3. A value already inside comes back
// unchanged, apart from rounding.
double FloatingPoint::Settings::reflect(std::size_t i, double value) const {
  const double width = range(i);
  // A dimension whose bounds are equal has one possible value; going on would call fmod with a
  // divisor of 0, which yields NaN.
  if (!(width > 0.0)) {
    return lower[i];
  }
  // Reflection at both bounds repeats every two widths; a value that passed a bound comes back
  // inside by as much as it went beyond it.
  double offset = std::fmod(value - lower[i], 2.0 * width);
  // fmod keeps the sign of its first argument, so an offset of -3 with width 10 is moved to 17,
  // which the next step folds back to 3.
  offset = offset < 0.0 ? offset + 2.0 * width : offset;
  offset = offset > width ? 2.0 * width - offset : offset;
  // Adding the offset to the lower bound can round to just past the upper one; the clamp keeps the
  // result within the range that read accepts.
  return std::clamp(lower[i] + offset, lower[i], upper[i]);
}

FloatingPoint::FloatingPoint() { name = "FloatingPoint"; }

void FloatingPoint::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(name + ".dimension", std::uint32_t(1), genotypeIndex);
  // Both bounds are entered as texts, not numbers, so that one key can hold either a single real
  // or a list; readSettings must fetch them as std::string.
  registry.declare(name + ".lbound", std::string("0"), genotypeIndex);
  registry.declare(name + ".ubound", std::string("10"), genotypeIndex);
  registry.declare(name + ".sigma", 0.1, genotypeIndex);
  registry.declare(name + ".etam", 20.0, genotypeIndex);
  registry.declare(name + ".etac", 15.0, genotypeIndex);
  registry.declare(name + ".alpha", 0.5, genotypeIndex);
}

std::shared_ptr<const FloatingPoint::Settings> FloatingPoint::readSettings(const StateP& state) const {
  const Registry& registry = *state->registry();
  std::ostream& errors = state->errors();
  const auto key = [this](const char* suffix) { return indexedKey(name + suffix, genotypeIndex); };
  const auto real = [&](const char* suffix) { return registry.get<double>(name + suffix, genotypeIndex); };
  const std::uint32_t dimension = registry.get<std::uint32_t>(name + ".dimension", genotypeIndex);
  // Tested before the bounds are read, because readBounds counts its words against a dimension of
  // at least 1.
  if (dimension < 1) {
    errors << "Error: " << key(".dimension") << " must be at least 1, not 0" << std::endl;
    return nullptr;
  }
  auto made = std::make_shared<Settings>();
  if (!readBounds(key(".lbound"), registry.get<std::string>(name + ".lbound", genotypeIndex), dimension,
                  made->lower, errors) ||
      !readBounds(key(".ubound"), registry.get<std::string>(name + ".ubound", genotypeIndex), dimension,
                  made->upper, errors)) {
    return nullptr;
  }
  for (std::size_t i = 0; i < dimension; ++i) {
    // Equal bounds pass: they fix that dimension to one value, a case that reflect and the
    // polynomial mutation handle separately.
    if (made->upper[i] < made->lower[i]) {
      errors << "Error: " << key(".ubound") << " " << formatNumber(made->upper[i]) << " is below "
             << key(".lbound") << " " << formatNumber(made->lower[i]) << " in dimension " << i << std::endl;
      return nullptr;
    }
  }
  made->sigma = real(".sigma");
  made->mutationEta = real(".etam");
  made->crossoverEta = real(".etac");
  made->alpha = real(".alpha");
  // The chain stops at the first bad value, so one line is reported. Indices of at least 0 keep
  // the exponent 1 / (eta + 1) of the operators defined and at most 1.
  if (!atLeast(key(".sigma"), made->sigma, 0.0, errors) ||
      !atLeast(key(".etam"), made->mutationEta, 0.0, errors) ||
      !atLeast(key(".etac"), made->crossoverEta, 0.0, errors) ||
      !atLeast(key(".alpha"), made->alpha, 0.0, errors)) {
    return nullptr;
  }
  return made;
}

bool FloatingPoint::initialize(const StateP& state) {
  // Only this genotype's pointer is replaced; copies made earlier keep the settings they had. A
  // failure leaves it null.
  settings = readSettings(state);
  if (!settings) {
    return false;
  }
  values.resize(settings->lower.size());
  // One draw per dimension, in order: the initial vector of a seeded run depends on it.
  Randomizer& random = *state->randomizer();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A fraction of 0.25 between 0 and 10 gives 2.5. A dimension of width 0 still uses up its
    // draw, so the later dimensions get the same fractions whatever the bounds are.
    values[i] = settings->lower[i] + random.drawRawFraction() * settings->range(i);
  }
  return true;
}

// Duplicates the values but only the pointer to the settings, so a child made this way already has
// the bounds its crossover needs.
GenotypeP FloatingPoint::copy() const { return std::make_shared<FloatingPoint>(*this); }

std::vector<CrossoverOpP> FloatingPoint::crossoverOperators() {
  return {std::make_shared<FloatingPointCrxSbx>(), std::make_shared<FloatingPointCrxBlend>()};
}

std::vector<MutationOpP> FloatingPoint::mutationOperators() {
  return {std::make_shared<FloatingPointMutGaussian>(), std::make_shared<FloatingPointMutPolynomial>()};
}

std::uint64_t FloatingPoint::estimateBytes(const StateP& state, std::string* setting) const {
  const auto declared = state->registry()->value(name + ".dimension", genotypeIndex);
  // The cast matches the std::uint32_t entered by declareParameters. Without an entry, the present
  // number of values is counted instead.
  const std::uint64_t count = declared ? *static_cast<const std::uint32_t*>(declared.get())
                                       : static_cast<std::uint64_t>(values.size());
  *setting = indexedKey(name + ".dimension", genotypeIndex) + " " + std::to_string(count);
  // The values on the heap; the settings are shared by every copy.
  return genotypeObjectBytes + heapBlockBytes + count * sizeof(double);
}

void FloatingPoint::write(XmlElement& element) const {
  writeRealText(element, "FloatingPoint", static_cast<std::int64_t>(values.size()), values, formatNumber);
}

// Differs from write only in the formatter, so a change to the layout has to go into both for read
// to accept either.
void FloatingPoint::writeExact(XmlElement& element) const {
  writeRealText(element, "FloatingPoint", static_cast<std::int64_t>(values.size()), values, formatExact);
}

bool FloatingPoint::read(const XmlElement& element) {
  std::uint64_t count = 0;
  const std::vector<std::string_view> words = wordsOf(textOf(element));
  // A genotype never initialised has no bounds to check the values against.
  if (!settings || !hasName(element, "FloatingPoint") || !readCount(element, "size", count) ||
      count != settings->lower.size() || words.size() != count) {
    return false;
  }
  // The numbers go into a separate vector first, so an element refused halfway leaves the present
  // values untouched.
  std::vector<double> read(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused; the bounds themselves are accepted.
    if (!readNumber(words[i], read[i]) || !(read[i] >= settings->lower[i] && read[i] <= settings->upper[i])) {
      return false;
    }
  }
  values = std::move(read);
  return true;
}

}  // namespace vendil

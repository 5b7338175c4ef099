#include <vendil/genotypes/floatingpoint/FloatingPointOps.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>

namespace vendil {

namespace {

// The chance that SBX crosses one dimension.
constexpr double sbxDimensionChance = 0.5;

const double twoPi = 2.0 * std::acos(-1.0);

double fraction(State& state) { return state.randomizer()->drawRawFraction(); }

// A standard normal deviate by the Box-Muller transform of two fractions; 1 - u keeps the
// logarithm finite.
double normalDeviate(State& state) {
  const double u1 = fraction(state);
  const double u2 = fraction(state);
  return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(twoPi * u2);
}

// SBX's spread factor for a fraction u in [0, 1).
double sbxSpread(double u, double eta) {
  const double power = 1.0 / (eta + 1.0);
  return u <= 0.5 ? std::pow(2.0 * u, power) : std::pow(1.0 / (2.0 * (1.0 - u)), power);
}

// The polynomial step of a value at relative distances below and above it from the bounds, for a
// fraction u in [0, 1); the step, times the range, stays within the bounds.
double polynomialStep(double u, double below, double above, double eta) {
  const double power = 1.0 / (eta + 1.0);
  if (u < 0.5) {
    const double value = 2.0 * u + (1.0 - 2.0 * u) * std::pow(1.0 - below, eta + 1.0);
    return std::pow(value, power) - 1.0;
  }
  const double value = 2.0 * (1.0 - u) + 2.0 * (u - 0.5) * std::pow(1.0 - above, eta + 1.0);
  return 1.0 - std::pow(value, power);
}

}  // namespace

bool FloatingPointCrxSbx::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  const auto& first = static_cast<const FloatingPoint&>(*parent1).values;
  const auto& second = static_cast<const FloatingPoint&>(*parent2).values;
  auto& target = static_cast<FloatingPoint&>(*child);
  const FloatingPoint::Settings& settings = *target.settings;
  for (std::size_t i = 0; i < target.values.size(); ++i) {
    const double x1 = first[i];
    const double x2 = second[i];
    if (!(fraction(*state) < sbxDimensionChance) || x1 == x2) {
      target.values[i] = x1;
      continue;
    }
    const double spread = sbxSpread(fraction(*state), settings.crossoverEta);
    const double mean = 0.5 * (x1 + x2);
    const double half = 0.5 * spread * std::abs(x2 - x1);
    const double value = fraction(*state) < 0.5 ? mean - half : mean + half;
    target.values[i] = settings.reflect(i, value);
  }
  return true;
}

bool FloatingPointCrxBlend::mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) {
  const auto& first = static_cast<const FloatingPoint&>(*parent1).values;
  const auto& second = static_cast<const FloatingPoint&>(*parent2).values;
  auto& target = static_cast<FloatingPoint&>(*child);
  const FloatingPoint::Settings& settings = *target.settings;
  for (std::size_t i = 0; i < target.values.size(); ++i) {
    const double low = std::min(first[i], second[i]);
    const double width = std::max(first[i], second[i]) - low;
    const double start = low - settings.alpha * width;
    const double value = start + fraction(*state) * (1.0 + 2.0 * settings.alpha) * width;
    target.values[i] = settings.reflect(i, value);
  }
  return true;
}

namespace {

// Changes each gene of the genotype whose draw falls below the chance: change(settings, i, value)
// gives the new value of gene i, drawing what it needs right after the gene's own draw.
template <typename Change>
void changeGenes(State& state, const GenotypeP& genotype, double chance, Change change) {
  auto& target = static_cast<FloatingPoint&>(*genotype);
  const FloatingPoint::Settings& settings = *target.settings;
  for (std::size_t i = 0; i < target.values.size(); ++i) {
    if (fraction(state) < chance) {
      target.values[i] = change(settings, i, target.values[i]);
    }
  }
}

}  // namespace

bool FloatingPointMutGaussian::mutate(const GenotypeP& genotype) {
  const std::size_t genes = static_cast<const FloatingPoint&>(*genotype).values.size();
  changeGenes(*state, genotype, geneChance(genes),
              [this](const FloatingPoint::Settings& settings, std::size_t i, double value) {
                const double step = settings.sigma * settings.range(i) * normalDeviate(*state);
                return settings.reflect(i, value + step);
              });
  return true;
}

bool FloatingPointMutPolynomial::mutate(const GenotypeP& genotype) {
  const std::size_t genes = static_cast<const FloatingPoint&>(*genotype).values.size();
  changeGenes(*state, genotype, geneChance(genes),
              [this](const FloatingPoint::Settings& settings, std::size_t i, double value) {
                const double range = settings.range(i);
                // A dimension of width 0 takes a step of 0, after the same draw as any other.
                const double below = range > 0.0 ? (value - settings.lower[i]) / range : 0.0;
                const double above = range > 0.0 ? (settings.upper[i] - value) / range : 0.0;
                const double step = polynomialStep(fraction(*state), below, above, settings.mutationEta);
                return std::clamp(value + step * range, settings.lower[i], settings.upper[i]);
              });
  return true;
}

}  // namespace vendil

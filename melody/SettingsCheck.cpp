/*
 * Each text is converted to a number and checked against its range before the next one is looked
 * at. The results wait in local values and reach the settings together at the end, so an early
 * return cannot leave them half changed.
 */
#include "melody/SettingsCheck.h"

#include <cstdint>
#include <limits>

#include <vendil/framework/NumberConversion.h>

namespace tavrel {
namespace {

// A decimal comma, as a Croatian writes "0,3", read as the point: one comma and no point.
std::string withDecimalPoint(std::string text) {
  const std::size_t comma = text.find(',');
  // "0,3" becomes "0.3", while "1,234,5" and "1,234.5" pass through as typed and are left to the
  // number conversion.
  if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos &&
      text.find('.') == std::string::npos) {
    text[comma] = '.';
  }
  return text;
}

}  // namespace

std::optional<SettingsRefusal> readSettings(const SettingsTexts& texts, ComposeSettings& settings) {
  constexpr std::int64_t most = std::numeric_limits<std::uint32_t>::max();
  const auto populationSize = vendil::toWholeNumber(texts.populationSize.c_str());
  if (!populationSize) return SettingsRefusal::populationNotWhole;
  if (*populationSize < 1) return SettingsRefusal::populationBelowOne;
  // The memory check reads settings.rhythm, so the caller must have set it before the call. The
  // limit is tested first, and values below 1 are already gone, so the cast keeps the number.
  if (*populationSize > most || !populationFitsInMemory(static_cast<std::uint64_t>(*populationSize), settings.rhythm)) {
    return SettingsRefusal::populationBeyondMemory;
  }
  const auto generations = vendil::toWholeNumber(texts.generations.c_str());
  if (!generations) return SettingsRefusal::generationsNotWhole;
  if (*generations < 0) return SettingsRefusal::generationsNegative;
  if (*generations > most) return SettingsRefusal::generationsBeyondRange;
  const auto mutationProbability =
      vendil::toRealNumber<double>(withDecimalPoint(texts.mutationProbability).c_str());
  if (!mutationProbability) return SettingsRefusal::mutationNotReal;
  // Written so that a not-a-number fails too.
  if (!(*mutationProbability >= 0.0 && *mutationProbability <= 1.0)) {
    return SettingsRefusal::mutationOutsideUnit;
  }
  // Neither cast can lose anything, as both numbers were checked at both ends above.
  settings.populationSize = static_cast<std::uint32_t>(*populationSize);
  settings.generations = static_cast<std::uint32_t>(*generations);
  settings.mutationProbability = *mutationProbability;
  return std::nullopt;
}

}  // namespace tavrel

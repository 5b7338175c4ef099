#pragma once
// Which run settings a melody run accepts, decided in one place for the window and the composer:
// each gives the refusal in its own words.
#include <optional>
#include <string>

#include "melody/Composer.h"

namespace tavrel {

// The three settings as a person types them.
struct SettingsTexts {
  std::string populationSize;
  std::string generations;
  std::string mutationProbability;
};

// Why a settings text is refused.
enum class SettingsRefusal {
  populationNotWhole,
  populationBelowOne,
  populationBeyondMemory,  // or beyond 32 bits
  generationsNotWhole,
  generationsNegative,
  generationsBeyondRange,  // more than 32 bits hold
  mutationNotReal,
  mutationOutsideUnit,  // below 0, above 1 or not-a-number
};

// Converts the texts into the three settings (other members are left as they are), or gives the
// first refusal in the order population, generations, mutation and leaves the settings unchanged.
// The population is checked against the memory melodies of the settings' rhythm need.
std::optional<SettingsRefusal> readSettings(const SettingsTexts& texts, ComposeSettings& settings);

}  // namespace tavrel

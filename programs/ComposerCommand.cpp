#include "programs/ComposerCommand.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>

#include "melody/Composer.h"
#include "melody/NoteVector.h"

namespace tavrel {
namespace {

// The whole text as a base-10 integer (leading blanks and a sign allowed, nothing trailing). A value
// beyond the type's range comes back as its nearest end, which the range checks then refuse.
std::optional<long long> wholeNumber(const std::string& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') {
    return std::nullopt;
  }
  return value;
}

std::optional<double> realNumber(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') {
    return std::nullopt;
  }
  return value;
}

bool refuse(std::ostream& errors, const char* option, const std::string& value, const char* reason) {
  errors << option << " \"" << value << "\": " << reason << std::endl;
  return false;
}

bool readPopulation(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  const auto value = wholeNumber(text);
  if (!value) {
    return refuse(errors, "--population", text, "not a whole number");
  }
  if (*value < 1) {
    return refuse(errors, "--population", text, "must be at least 1");
  }
  if (*value > std::numeric_limits<std::uint32_t>::max() ||
      !populationFitsInMemory(static_cast<std::uint64_t>(*value))) {
    return refuse(errors, "--population", text, "too large to fit in this machine's memory");
  }
  settings.populationSize = static_cast<std::uint32_t>(*value);
  return true;
}

bool readGenerations(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  const auto value = wholeNumber(text);
  if (!value) {
    return refuse(errors, "--generations", text, "not a whole number");
  }
  if (*value < 0) {
    return refuse(errors, "--generations", text, "must not be negative");
  }
  if (*value > std::numeric_limits<std::uint32_t>::max()) {
    return refuse(errors, "--generations", text, "must be at most 4294967295");
  }
  settings.generations = static_cast<std::uint32_t>(*value);
  return true;
}

bool readMutation(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  const auto value = realNumber(text);
  if (!value) {
    return refuse(errors, "--mutation", text, "not a real number");
  }
  // Written so that a NaN fails too.
  if (!(*value >= 0.0 && *value <= 1.0)) {
    return refuse(errors, "--mutation", text, "must lie between 0 and 1");
  }
  settings.mutationProbability = *value;
  return true;
}

bool readSeed(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  const auto value = wholeNumber(text);
  if (!value) {
    return refuse(errors, "--seed", text, "not a whole number");
  }
  if (*value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
    return refuse(errors, "--seed", text, "must fit a signed 32-bit integer");
  }
  settings.seed = static_cast<std::int32_t>(*value);
  return true;
}

}  // namespace

int composeCommand(const ComposeOptions& options, std::ostream& out, std::ostream& errors) {
  ComposeSettings settings;
  // Checked in order; the first refusal is the only message.
  if (!readPopulation(options.population, settings, errors) ||
      !readGenerations(options.generations, settings, errors) ||
      !readMutation(options.mutation, settings, errors) || !readSeed(options.seed, settings, errors)) {
    return exitBadUsage;
  }
  settings.trace = options.quiet ? nullptr : &out;
  const auto melody = compose(settings);
  if (!melody) {
    errors << "tavrel-compose: the run ended without a melody" << std::endl;
    return exitRunFailed;
  }
  if (options.quiet) {
    out << noteNamesText(melody->notes) << std::endl;
  }
  // The truncated whole number the window's status bar shows.
  out << "Najbolji fitness: " << static_cast<int>(melody->fitness) << std::endl;
  return exitSuccess;
}

}  // namespace tavrel

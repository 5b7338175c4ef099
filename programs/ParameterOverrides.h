#pragma once
// Registry values given on the command line beside the configuration file (--set KEY=VALUE,
// --seed S), applied once the file is read, with the conversion and checks of an Entry.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vendil {

class Registry;

struct ParameterOverride {
  std::string argument;  // the option and its value as typed, for messages: --set "KEY=VALUE"
  std::string key;
  std::string text;
};

// Splits a --set argument at its first '='; nullopt when the key or the value is missing.
std::optional<ParameterOverride> parseSetting(const std::string& setting);

// Assigns the overrides in order. The first one that names no declared key or holds no value of
// the key's type gives one line on errors (naming the closest declared keys for an unknown key)
// and ends the assignments with false.
bool applyOverrides(const std::vector<ParameterOverride>& overrides, Registry& registry,
                    std::ostream& errors);

}  // namespace vendil

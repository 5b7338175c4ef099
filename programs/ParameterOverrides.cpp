#include "programs/ParameterOverrides.h"

#include <algorithm>
#include <numeric>
#include <ostream>
#include <utility>

#include <vendil/framework/Registry.h>

namespace vendil {
namespace {

// The fewest single-character insertions, deletions and substitutions that turn one text into the
// other, computed row by row.
std::size_t editDistance(const std::string& from, const std::string& to) {
  std::vector<std::size_t> row(to.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (from[i - 1] == to[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[to.size()];
}

}  // namespace

std::optional<ParameterOverride> parseSetting(const std::string& setting) {
  const std::size_t equals = setting.find('=');
  if (equals == 0 || equals == std::string::npos || equals + 1 == setting.size()) {
    return std::nullopt;
  }
  return ParameterOverride{"--set \"" + setting + "\"", setting.substr(0, equals),
                           setting.substr(equals + 1)};
}

bool applyOverrides(const std::vector<ParameterOverride>& overrides, Registry& registry,
                    std::ostream& errors) {
  for (const ParameterOverride& override : overrides) {
    if (!registry.isDeclared(override.key)) {
      errors << "vendil: " << override.argument << ": unknown key " << override.key
             << "; closest declared keys:";
      const char* separator = " ";
      for (const std::string& key : closestKeys(registry, override.key, 3)) {
        errors << separator << key;
        separator = ", ";
      }
      errors << std::endl;
      return false;
    }
    if (!registry.assignText(override.key, override.text.c_str())) {
      errors << "vendil: " << override.argument << ": not a value for " << override.key << " ("
             << typeName(registry.typeOf(override.key)) << ")" << std::endl;
      return false;
    }
  }
  return true;
}

std::vector<std::string> closestKeys(const Registry& registry, const std::string& key, std::size_t count) {
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (std::string& declared : registry.keys()) {
    ranked.emplace_back(editDistance(key, declared), std::move(declared));
  }
  count = std::min(count, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end());
  std::vector<std::string> nearest;
  for (std::size_t i = 0; i < count; ++i) {
    nearest.push_back(std::move(ranked[i].second));
  }
  return nearest;
}

}  // namespace vendil

/*
 * Turns --set arguments into key and text pairs and assigns them to a Registry, which decides
 * whether a key is declared and a text fits its type.
 */
#include "programs/ParameterOverrides.h"

#include <ostream>

#include <vendil/framework/Registry.h>

namespace vendil {

std::optional<ParameterOverride> parseSetting(const std::string& setting) {
  const std::size_t equals = setting.find('=');
  // Only the first '=' splits, so "a=b=c" gives key "a" and text "b=c"; "=b", "a=" and "a" are
  // refused.
  if (equals == 0 || equals == std::string::npos || equals + 1 == setting.size()) {
    return std::nullopt;
  }
  return ParameterOverride{"--set \"" + setting + "\"", setting.substr(0, equals),
                           setting.substr(equals + 1)};
}

bool applyOverrides(const std::vector<ParameterOverride>& overrides, Registry& registry,
                    std::ostream& errors) {
  // Overrides assigned before a failing one stay in the registry, so after false it may be partly
  // changed.
  for (const ParameterOverride& override : overrides) {
    if (!registry.isDeclared(override.key)) {
      errors << "vendil: " << override.argument << ": unknown key " << override.key
             << "; closest declared keys: " << registry.closestKeys(override.key) << std::endl;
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

}  // namespace vendil

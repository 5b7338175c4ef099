#pragma once
// A whole run of the framework from a configuration file, scored by a built-in problem.
#include <string>

namespace vendil {

// Runs the evolution that the configuration file describes. True when it initialised and ran.
bool runConfiguration(const std::string& program, const std::string& configPath);

}  // namespace vendil

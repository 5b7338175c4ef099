#pragma once
// The one way numbers are printed on the trace, in reports and in XML attributes.
#include <string>

namespace vendil {

// A double as a default-constructed output stream prints it: six significant digits, general
// notation (2.5, 0.333333, 1.23457e+06). Formatting is done without a stream, so it is cheap.
std::string formatNumber(double value);

}  // namespace vendil

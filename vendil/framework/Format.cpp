#include <vendil/framework/Format.h>

#include <cstdio>

namespace vendil {

std::string formatNumber(double value) {
  // "%g" is exactly the default floating-point format of an output stream (precision 6).
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%g", value);
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace vendil

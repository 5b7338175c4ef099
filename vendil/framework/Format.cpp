#include <vendil/framework/Format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vendil {

char* formatNumberTo(char* first, double value) {
  // A whole number under a million (most fitness values of a discrete problem) has its plain digits
  // as its "%g" form; writing them directly spares a trace line the general conversion. Negative
  // zero is left to "%g", which keeps its sign.
  if (std::fabs(value) < 1e6) {
    const auto whole = static_cast<std::int32_t>(value);
    if (whole == value && (whole != 0 || !std::signbit(value))) {
      return std::to_chars(first, first + maxNumberChars, whole).ptr;
    }
  }
  // "%g" is exactly the default floating-point format of an output stream (precision 6).
  return first + std::snprintf(first, maxNumberChars, "%g", value);
}

std::string formatNumber(double value) {
  char buffer[maxNumberChars];
  return std::string(buffer, formatNumberTo(buffer, value));
}

std::string formatExact(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool readNumber(std::string_view text, double& value) {
  // from_chars takes no leading plus sign, which no writer of ours produces; it reads the
  // locale-independent C notation, so a checkpoint reads the same under any locale.
  double number = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, number);
  if (result.ec != std::errc() || result.ptr != end) {
    return false;
  }
  value = number;
  return true;
}

}  // namespace vendil

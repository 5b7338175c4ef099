#include <vendil/framework/Format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vendil {

std::string formatNumber(double value) {
  // A whole number under a million (most fitness values of a discrete problem) has its plain digits
  // as its "%g" form; writing them directly spares a trace line the general conversion. Negative
  // zero is left to "%g", which keeps its sign.
  if (std::fabs(value) < 1e6) {
    const auto whole = static_cast<std::int32_t>(value);
    if (whole == value && (whole != 0 || !std::signbit(value))) {
      char digits[16];
      const auto result = std::to_chars(digits, digits + sizeof digits, whole);
      return std::string(digits, result.ptr);
    }
  }
  // "%g" is exactly the default floating-point format of an output stream (precision 6).
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%g", value);
  return std::string(buffer, static_cast<std::size_t>(length));
}

void appendLine(std::string& text, std::string_view label, double value) {
  text += label;
  text += formatNumber(value);
  text += '\n';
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

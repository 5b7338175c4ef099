#include <vendil/framework/Format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vendil {

namespace {

// The digits of every whole number below a thousand, with their count in the last byte: the values
// a traced run of a small discrete problem prints millions of times, each then written by one copy.
struct SmallWholeNumbers {
  static constexpr int count = 1000;
  char text[count][4];

  constexpr SmallWholeNumbers() : text{} {
    for (int number = 0; number < count; ++number) {
      const int digits = number >= 100 ? 3 : number >= 10 ? 2 : 1;
      int rest = number;
      for (int d = digits - 1; d >= 0; --d, rest /= 10) {
        text[number][d] = static_cast<char>('0' + rest % 10);
      }
      text[number][3] = static_cast<char>(digits);
    }
  }
};

constexpr SmallWholeNumbers smallWholeNumbers;

}  // namespace

char* formatNumberTo(char* first, double value) {
  // A whole number under a million (most fitness values of a discrete problem) has its plain digits
  // as its "%g" form; writing them directly spares a trace line the general conversion. Negative
  // zero is left to "%g", which keeps its sign.
  if (std::fabs(value) < 1e6) {
    const auto whole = static_cast<std::int32_t>(value);
    if (whole == value && (whole != 0 || !std::signbit(value))) {
      if (whole >= 0 && whole < SmallWholeNumbers::count) {
        const char* digits = smallWholeNumbers.text[whole];
        std::memcpy(first, digits, 4);  // the room holds maxNumberChars, so the count byte may go too
        return first + digits[3];
      }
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

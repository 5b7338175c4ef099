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

  // Writes the number's digits from first, which has room for four characters (the count byte
  // goes too, and is written over by what follows).
  char* write(char* first, std::uint32_t number) const {
    const char* digits = text[number];
    std::memcpy(first, digits, 4);
    return first + digits[3];
  }
};

constexpr SmallWholeNumbers smallWholeNumbers;

// formatNumberTo for every value but a small whole one: apart, so that the common case stays short.
[[gnu::noinline]] char* formatAnyNumberTo(char* first, double value) {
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

}  // namespace

char* formatNumberTo(char* first, double value) {
  // Zero is left to the general way, which tells it from negative zero.
  if (value >= 1.0 && value < SmallWholeNumbers::count) {
    const auto whole = static_cast<std::uint32_t>(value);
    if (whole == value) {
      return smallWholeNumbers.write(first, whole);
    }
  }
  return formatAnyNumberTo(first, value);
}

char* formatCountTo(char* first, std::uint64_t count) {
  return count < SmallWholeNumbers::count ? smallWholeNumbers.write(first, static_cast<std::uint32_t>(count))
                                          : std::to_chars(first, first + maxCountChars, count).ptr;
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

#include <vendil/framework/NumberConversion.h>

#include <locale.h>
#include <stdlib.h>

namespace vendil {
namespace {

// The "C" locale, made once for the life of the process: a window toolkit may switch the process
// to the user's locale, whose decimal comma would otherwise change what a configuration means.
locale_t plainLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

// Something was converted and nothing follows it.
bool wholeTextUsed(const char* text, const char* end) { return end != text && *end == '\0'; }

double convertReal(const char* text, char** end, double) { return strtod_l(text, end, plainLocale()); }
float convertReal(const char* text, char** end, float) { return strtof_l(text, end, plainLocale()); }

}  // namespace

std::optional<std::int64_t> toWholeNumber(const char* text) {
  char* end = nullptr;
  const long long value = strtoll_l(text, &end, 10, plainLocale());
  if (!wholeTextUsed(text, end)) {
    return std::nullopt;
  }
  return value;
}

template <typename Real>
std::optional<Real> toRealNumber(const char* text) {
  char* end = nullptr;
  const Real value = convertReal(text, &end, Real{});
  if (!wholeTextUsed(text, end)) {
    return std::nullopt;
  }
  return value;
}

template std::optional<float> toRealNumber<float>(const char* text);
template std::optional<double> toRealNumber<double>(const char* text);

}  // namespace vendil

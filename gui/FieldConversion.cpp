#include "gui/FieldConversion.h"

#include <charconv>
#include <string>
#include <system_error>

namespace tavrel {
namespace {

// The text after its leading blanks and its sign, which from_chars would not take; a second sign
// ("+-1") is refused here, a blank after the sign ("- 1") by from_chars.
std::optional<std::string> unsignedBody(const wxString& text, bool& negative) {
  std::string body = text.utf8_string();
  body.erase(0, body.find_first_not_of(" \t\n\v\f\r"));
  negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '+' || negative)) {
    body.erase(0, 1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-') {
    return std::nullopt;
  }
  return body;
}

template <typename Number, typename... Format>
std::optional<Number> convert(const wxString& text, Format... format) {
  bool negative = false;
  const std::optional<std::string> body = unsignedBody(text, negative);
  if (!body) {
    return std::nullopt;
  }
  // from_chars takes a minus but not a plus, and only a minus reaches the smallest int32.
  const std::string signedBody = (negative ? "-" : "") + *body;
  Number value{};
  const char* end = signedBody.data() + signedBody.size();
  const auto [stop, error] = std::from_chars(signedBody.data(), end, value, format...);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> toWholeNumber(const wxString& text) {
  return convert<std::int32_t>(text, 10);
}

std::optional<double> toRealNumber(const wxString& text) {
  return convert<double>(text, std::chars_format::general);
}

}  // namespace tavrel

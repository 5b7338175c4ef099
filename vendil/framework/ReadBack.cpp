/*
 * Reads an element's name, text and attributes strictly, leaving it unchanged, so that a caller
 * can tell a well-formed value from a missing or malformed one.
 */
#include <vendil/framework/ReadBack.h>

#include <charconv>
#include <cstring>

#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool hasName(const XmlElement& element, const char* name) {
  const char* own = element.elementName();
  return own != nullptr && std::strcmp(own, name) == 0;
}

std::string_view textOf(const XmlElement& element) {
  const char* text = element.textAt(0);
  // The view copies nothing, so it is valid only as long as the characters textAt points to.
  return text != nullptr ? std::string_view(text) : std::string_view();
}

std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (isBlank(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && !isBlank(text[at])) {
      ++at;
    }
    words.push_back(text.substr(start, at - start));
  }
  return words;
}

bool readCount(const XmlElement& element, const char* attribute, std::uint64_t& count) {
  const char* value = element.attributeValue(attribute);
  if (value == nullptr) {
    return false;
  }
  const char* end = value + std::strlen(value);
  std::uint64_t number = 0;
  const auto result = std::from_chars(value, end, number);
  // "12x" stops before the end, an empty value has no digits and 18446744073709551616 overflows;
  // all three are refused before count is touched.
  if (result.ec != std::errc() || result.ptr != end || result.ptr == value) {
    return false;
  }
  count = number;
  return true;
}

}  // namespace vendil

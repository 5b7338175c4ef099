#pragma once
/// @file
/// The checks shared by the operations that read back the elements the framework writes.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vendil {

class XmlElement;

/// True when the element exists and carries exactly this name (read is the inverse of write, so
/// the case counts).
bool hasName(const XmlElement& element, const char* name);
/// The element's first text, or an empty text when it has none.
std::string_view textOf(const XmlElement& element);
/// The text's words, split at blanks (a Binary's tabs, a melody's spaces).
std::vector<std::string_view> wordsOf(std::string_view text);
/// The attribute as a whole number in decimal; false, with count unchanged, when it is missing or
/// anything else.
bool readCount(const XmlElement& element, const char* attribute, std::uint64_t& count);

}  // namespace vendil

#pragma once
/// @file
/// The one way numbers are printed on the trace, in reports and in XML attributes, and the way the
/// framework reads them back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendil {

/// A double as a default-constructed output stream prints it: six significant digits, general
/// notation (2.5, 0.333333, 1.23457e+06). Formatting is done without a stream, so it is cheap.
std::string formatNumber(double value);
/// The most characters formatNumber gives for any double.
constexpr std::size_t maxNumberChars = 32;
/// Writes formatNumber's characters from first, which has room for maxNumberChars, and gives their end.
char* formatNumberTo(char* first, double value);
/// The most characters formatCountTo gives: the digits of the largest 64-bit number.
constexpr std::size_t maxCountChars = 20;
/// Writes a whole number's decimal digits from first, which has room for maxCountChars, and gives their end.
char* formatCountTo(char* first, std::uint64_t count);
/// A double in the fewest digits that readNumber turns back into the very same double (checkpoints
/// and exact XML elements use it where formatNumber would round).
std::string formatExact(double value);
/// The whole text as one number in C notation ("-0", "2.5", "1e+06", "nan", "inf"); false, with
/// value unchanged, when the text is empty or anything is left over.
bool readNumber(std::string_view text, double& value);

}  // namespace vendil

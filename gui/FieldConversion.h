#pragma once
// The run settings arrive as field texts; these turn a whole text into a number or refuse it.
#include <cstdint>
#include <optional>

#include <wx/string.h>

namespace tavrel {

// A base-10 whole number that fits 32 signed bits; leading blanks and a sign are allowed,
// nothing may follow the digits.
std::optional<std::int32_t> toWholeNumber(const wxString& text);

// A real number with a point as the decimal separator whatever the user's locale; leading blanks
// and a sign are allowed, nothing may follow, a value beyond the range of a double is refused.
std::optional<double> toRealNumber(const wxString& text);

}  // namespace tavrel

#pragma once
/// @file
/// Numbers given as text, read by one rule set wherever they come from: configuration entries,
/// command-line options and the window's fields. Leading blanks and one sign are allowed, nothing
/// may follow the number, and the decimal separator is a point whatever the user's locale.
#include <cstdint>
#include <optional>

namespace vendil {

/// A base-10 whole number. A value beyond 64 bits comes back as the nearest end of that range, so
/// that the caller's own range check refuses it in its own words.
std::optional<std::int64_t> toWholeNumber(const char* text);

/// A real number (float or double), decimal or hexadecimal ("0x1.8p3"), or an infinity or
/// not-a-number spelled out ("inf", "nan"): which values are usable is each caller's rule. A value
/// beyond the type's range comes back as an infinity, one too small for it as zero or a subnormal.
template <typename Real>
std::optional<Real> toRealNumber(const char* text);

}  // namespace vendil

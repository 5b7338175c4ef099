#pragma once
// Note lengths, counted in eighth notes, and how a melody with lengths is written as text: a note
// name followed by ":8" for an eighth, nothing for a quarter, ":4." for a dotted quarter and ":2"
// for a half note ("e1:8 c1 a2:4. e1:2").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melody/Key.h"

namespace tavrel {

constexpr int eighthsPerQuarter = 2;
constexpr int eighthsPerBar = 8;  // 4/4
constexpr int barsPerMelody = 4;
constexpr int eighthsPerMelody = eighthsPerBar * barsPerMelody;
constexpr std::int8_t eighth = 1;
constexpr std::int8_t quarter = 2;
constexpr std::int8_t dottedQuarter = 3;
constexpr std::int8_t half = 4;
// Where a note's length goes in the byte that keys it by index and length (the melodic evaluator's
// memory, a melody's bar words): the high half, the index taking the low.
constexpr int lengthShift = 4;

// The length in eighths of each note: the lengths given, or a quarter for every note when there
// are none (a melody composed without rhythm).
std::vector<std::int8_t> lengthsOf(std::size_t noteCount, const std::vector<std::int8_t>& lengths);

// The suffix a length is written with ("" for a quarter); one of the four lengths above.
const char* lengthSuffix(std::int8_t length);

// The melody as text, each note followed by one space; without lengths exactly noteNamesText.
std::string melodyText(const std::vector<std::int8_t>& notes, const std::vector<std::int8_t>& lengths,
                       const Key& key = Key{});

// A note written as text: its index in the key and its length.
struct WrittenNote {
  std::int8_t note;
  std::int8_t length;
  bool lengthGiven;  // whether the text carried a suffix
};
// The note of a name with an optional suffix (":8", ":4", ":4.", ":2"), or none.
std::optional<WrittenNote> writtenNote(std::string_view text, const Key& key = Key{});

}  // namespace tavrel

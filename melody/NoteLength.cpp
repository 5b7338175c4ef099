/*
 * Converts between melodies and their written form, one note at a time. Writing and reading share
 * one suffix table, so a length in it is spelled the same both ways, except that a quarter is
 * written bare.
 */
#include "melody/NoteLength.h"

#include "melody/Pitch.h"

namespace tavrel {
namespace {

struct LengthName {
  std::int8_t length;
  const char* suffix;
};
// The written suffixes; a quarter is written bare, but ":4" is read as well.
constexpr LengthName lengthNames[] = {{eighth, ":8"}, {quarter, ":4"}, {dottedQuarter, ":4."}, {half, ":2"}};

}  // namespace

// Given lengths come back unchanged, even if their number differs from noteCount.
std::vector<std::int8_t> lengthsOf(std::size_t noteCount, const std::vector<std::int8_t>& lengths) {
  return lengths.empty() ? std::vector<std::int8_t>(noteCount, quarter) : lengths;
}

const char* lengthSuffix(std::int8_t length) {
  // Must precede the search, which would otherwise return ":4".
  if (length == quarter) return "";
  for (const LengthName& name : lengthNames) {
    if (name.length == length) return name.suffix;
  }
  return "";
}

std::string melodyText(const std::vector<std::int8_t>& notes, const std::vector<std::int8_t>& lengths,
                       const Key& key) {
  std::string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    text += noteName(key, notes[i]);
    if (i < lengths.size()) text += lengthSuffix(lengths[i]);
    text += ' ';
  }
  return text;
}

std::optional<WrittenNote> writtenNote(std::string_view text, const Key& key) {
  const std::size_t colon = text.find(':');
  // Without a colon the position is npos, so substr takes the whole text as the name.
  const auto note = noteIndexNamed(text.substr(0, colon), key);
  if (!note) return std::nullopt;
  if (colon == std::string_view::npos) return WrittenNote{*note, quarter, false};
  for (const LengthName& name : lengthNames) {
    // The whole remainder must match: "e1:4." gives 3 eighths, "e1:" nothing.
    if (text.substr(colon) == name.suffix) return WrittenNote{*note, name.length, true};
  }
  return std::nullopt;
}

}  // namespace tavrel

#pragma once
/// @file
/// The lines of one trace step, put together in a buffer and handed to the stream in one piece.
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string_view>

#include <vendil/framework/Format.h>

namespace vendil {

/// The lines of one trace step, put together in a buffer and handed to the stream in one piece. A
/// traced run writes millions of lines, so a line costs a few copies and no allocation once the buffer
/// has grown to a step's size.
class TraceText {
 public:
  /// Empties the text; the buffer is kept.
  void clear() { size_ = 0; }
  /// Adds the characters as they are. Built in where it is called, so that a literal's copy is a
  /// few moves rather than a call.
  void append(std::string_view text) {
    std::memcpy(reserve(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  /// Adds a whole number in decimal.
  void appendNumber(std::size_t number) {
    char* first = reserve(maxCountChars);
    size_ += static_cast<std::size_t>(formatCountTo(first, number) - first);
  }
  /// Adds one line: the label, the value as formatNumber prints it, and a line end. The label is a
  /// literal, so that its copy is a few moves rather than a call.
  template <std::size_t N>
  void appendLine(const char (&label)[N], double value) {
    constexpr std::size_t length = N - 1;
    char* first = reserve(length + maxNumberChars + 1);
    std::memcpy(first, label, length);
    char* end = formatNumberTo(first + length, value);
    *end++ = '\n';
    size_ += static_cast<std::size_t>(end - first);
  }
  /// The text so far.
  std::string_view view() const { return {buffer_.get(), size_}; }
  /// Writes the text to the stream in one piece, as the stream's write would.
  void writeTo(std::ostream& stream) const;

 private:
  // Room for at least the count more characters; gives where they go.
  char* reserve(std::size_t count) {
    if (capacity_ - size_ < count) {
      grow(count);
    }
    return buffer_.get() + size_;
  }
  void grow(std::size_t count);

  // Left uninitialised beyond the text: only what was written is ever read.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace vendil

#include <vendil/framework/TraceText.h>

#include <charconv>
#include <cstring>
#include <ostream>


namespace vendil {

void TraceText::grow(std::size_t count) { buffer_.resize(2 * (size_ + count)); }

void TraceText::append(std::string_view text) {
  std::memcpy(reserve(text.size()), text.data(), text.size());
  size_ += text.size();
}

void TraceText::appendNumber(std::size_t number) {
  constexpr std::size_t digits = 20;  // the most a 64-bit number has
  char* first = reserve(digits);
  size_ += static_cast<std::size_t>(std::to_chars(first, first + digits, number).ptr - first);
}

void TraceText::writeTo(std::ostream& stream) const {
  stream.write(buffer_.data(), static_cast<std::streamsize>(size_));
}

}  // namespace vendil

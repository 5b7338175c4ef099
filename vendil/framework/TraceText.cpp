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
  const auto count = static_cast<std::streamsize>(size_);
  // Straight into the stream's buffer when the stream's own write would do nothing more: it is good,
  // flushes no other stream first and none after. A traced step writes twice, and the guard object the
  // stream's write builds each time costs about as much as the copy.
  if (!stream.good() || stream.tie() != nullptr || (stream.flags() & std::ios::unitbuf) != 0 ||
      stream.rdbuf() == nullptr) {
    stream.write(buffer_.data(), count);
    return;
  }
  if (stream.rdbuf()->sputn(buffer_.data(), count) != count) {
    stream.setstate(std::ios::badbit);
  }
}

}  // namespace vendil

#include <vendil/framework/TraceText.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <utility>

namespace vendil {

void TraceText::grow(std::size_t count) {
  const std::size_t capacity = 2 * (size_ + count);
  std::unique_ptr<char[]> larger(new char[capacity]);
  if (size_ != 0) {
    std::memcpy(larger.get(), buffer_.get(), size_);
  }
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void TraceText::writeTo(std::ostream& stream) const {
  const auto count = static_cast<std::streamsize>(size_);
  // Straight into the stream's buffer when the stream's own write would do nothing more: it is good,
  // flushes no other stream first and none after. A traced run writes many times a generation, and
  // the guard object the stream's write builds each time costs about as much as a step's copy.
  if (!stream.good() || stream.tie() != nullptr || (stream.flags() & std::ios::unitbuf) != 0 ||
      stream.rdbuf() == nullptr) {
    stream.write(buffer_.get(), count);
    return;
  }
  if (stream.rdbuf()->sputn(buffer_.get(), count) != count) {
    stream.setstate(std::ios::badbit);
  }
}

}  // namespace vendil

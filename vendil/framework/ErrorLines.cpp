/*
 * Collects characters until a line ends, then compares the line with the one before to pass it on
 * or only count it. The count held back is told when a different line comes, on tellRepeats or
 * when the sink changes.
 */
#include <vendil/framework/ErrorLines.h>

#include <string>

namespace vendil {

ErrorLines::ErrorLines(std::ostream& sink) : std::ostream(this), sink_(&sink) {}

void ErrorLines::useSink(std::ostream& sink) {
  tellRepeats();
  sink_->flush();
  sink_ = &sink;
}

void ErrorLines::tellRepeats() {
  // An unfinished line is treated as ended, and goes out without a line break.
  if (!line_.empty()) {
    endLine();
  }
  tellCount();
}

void ErrorLines::tellCount() {
  // Ten equal lines in a row give three tellings and then "(7 more of the line above)".
  if (inARow_ > toldInARow) {
    *sink_ << "(" << inARow_ - toldInARow << " more of the line above)" << std::endl;
  }
  inARow_ = 0;
  lastLine_.clear();
}

int ErrorLines::overflow(int character) {
  if (character == std::char_traits<char>::eof()) {
    return std::char_traits<char>::not_eof(character);
  }
  line_ += static_cast<char>(character);
  if (character == '\n') {
    endLine();
  }
  return character;
}

std::streamsize ErrorLines::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) {
    overflow(std::char_traits<char>::to_int_type(text[i]));
  }
  return count;
}

int ErrorLines::sync() {
  // A line not yet ended waits for its end, so that repeats are seen whole.
  sink_->flush();
  return 0;
}

void ErrorLines::endLine() {
  ++lines_;
  if (line_ != lastLine_) {
    tellCount();
    lastLine_ = line_;
  }
  if (++inARow_ <= toldInARow) {
    sink_->write(line_.data(), static_cast<std::streamsize>(line_.size()));
  }
  line_.clear();
}

}  // namespace vendil

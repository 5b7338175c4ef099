#pragma once
// Redirects a standard stream into a string for the capture's lifetime. Every message of the system
// goes through the standard streams, so this sees all of them.
#include <ostream>
#include <sstream>
#include <string>

namespace testsupport {

class Capture {
 public:
  explicit Capture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
  ~Capture() { stream_.rdbuf(saved_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream text_;
  std::streambuf* saved_;
};

}  // namespace testsupport

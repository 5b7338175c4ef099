#pragma once
/// @file
/// The stream a context and its components write their error and warning lines into: every line goes
/// on to the host's sink, except that a line told over and over (one "Unknown node" per element of a
/// hostile file) is counted after its first few tellings instead of told again.
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

namespace vendil {

/// An output stream of whole lines that counts a line repeated in a row instead of passing it on.
class ErrorLines : private std::streambuf, public std::ostream {
 public:
  /// Tellings of one line in a row that go on to the sink; the rest are counted.
  static constexpr std::uint64_t toldInARow = 3;

  /// Lines go on to the sink, which must outlive this stream or be replaced by useSink first.
  explicit ErrorLines(std::ostream& sink);
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;

  /// Sends the lines to another sink from now on, after telling the old one what it holds back.
  void useSink(std::ostream& sink);
  /// Lines written so far, the ones held back included.
  std::uint64_t lines() const { return lines_; }
  /// Tells how often the last line was held back ("(N more of the line above)"), if it
  /// was; called when a step of the context ends, so that no count is lost.
  void tellRepeats();

 private:
  int overflow(int character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;
  void endLine();
  void tellCount();

  std::ostream* sink_;
  std::string line_;          ///< the line being written
  std::string lastLine_;      ///< the line written before it
  std::uint64_t inARow_ = 0;  ///< tellings of lastLine_ in a row
  std::uint64_t lines_ = 0;
};

}  // namespace vendil

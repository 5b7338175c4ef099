#pragma once
// One line on a terminal that shows where a run stands, rewritten as the generations pass.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <streambuf>
#include <string>

#include <vendil/framework/GenerationReport.h>

namespace vendil {

struct ProgressLimits {
  std::optional<std::uint32_t> generations;  // the generation count that ends the run, when one does
  std::optional<double> seconds;             // the wall time that ends the run, when one does
};

// "generation 12 of 100, best 57, 5341 evaluations/s, 0:03 left": the count, the best fitness, the
// evaluation rate so far and the time left by the nearer of the limits at the rate so far; parts
// that cannot be known yet are left out.
std::string progressText(const GenerationReport& report, double best, const ProgressLimits& limits);

// Rewrites the line in place: carriage return, the text, then erase to the end of the line.
void showProgress(std::ostream& terminal, const std::string& text);

// The progress line of one run: redrawn at most every interval seconds of the run (a terminal
// cannot show more, and thousands of redraws a second only cost), wiped before anything else is
// written to the same terminal, and drawn once more at the end so that it stands complete.
class ProgressLine {
 public:
  static constexpr double interval = 0.1;

  explicit ProgressLine(std::ostream& terminal) : terminal_(terminal) {}
  // Draws the text when the interval has passed since the last drawing, else keeps it for later.
  void show(double seconds, const std::string& text);
  // Takes the line off the terminal, when it is on it.
  void wipe();
  // Draws the last text kept, if it was not drawn, and ends the line.
  void finish();

 private:
  std::ostream& terminal_;
  std::optional<double> drawnAt_;
  std::string pending_;  // a text not drawn yet
  bool visible_ = false;
};

// While it lives, everything written to a stream first wipes the progress line: a line that the run
// prints (such as the one that says why it stopped) then starts on a clean line of the terminal.
class ProgressWiper : private std::streambuf {
 public:
  ProgressWiper(std::ostream& stream, ProgressLine& line);
  ~ProgressWiper() override;
  ProgressWiper(const ProgressWiper&) = delete;
  ProgressWiper& operator=(const ProgressWiper&) = delete;

 private:
  int overflow(int character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

  std::ostream& stream_;
  std::streambuf* target_;
  ProgressLine& line_;
};

}  // namespace vendil

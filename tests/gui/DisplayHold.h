#pragma once
// A connection to the display of the tests' own, held while the toolkit connects.
#include <chrono>

struct _XDisplay;

namespace testsupport {

// Xvfb starts itself afresh whenever its last client leaves, unless told -noreset, and drops a
// connection that arrives meanwhile. With the tests in parallel processes on one display, a test
// starting as another ends would find no display; while this connection is open the server cannot
// start afresh.
class DisplayHold {
 public:
  // Asks for a connection until the server takes one or the bound has passed; at once without
  // DISPLAY.
  explicit DisplayHold(std::chrono::milliseconds bound);
  ~DisplayHold();  // closes the connection
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

  // Whether the server took the connection.
  bool held() const { return display != nullptr; }

 private:
  _XDisplay* display = nullptr;
};

}  // namespace testsupport

#include "programs/StandardOutput.h"

#include <unistd.h>

#include <iostream>

#include "programs/BackgroundOutput.h"

namespace vendil {
namespace {

// Standard output's buffer for the rest of the program. At the end it gives the stream its own
// (empty) buffer back before it writes what it holds, so that the library's last flush of the
// stream, which comes after, never reaches it.
struct InstalledOutput {
  BackgroundOutput output{STDOUT_FILENO};
  std::streambuf* original = std::cout.rdbuf(&output);
  ~InstalledOutput() { std::cout.rdbuf(original); }
};

}  // namespace

void bufferStandardOutput() {
  if (isatty(STDOUT_FILENO) != 0) {
    std::cout << std::unitbuf;
    return;
  }
  std::ios::sync_with_stdio(false);
  static InstalledOutput installed;
}

}  // namespace vendil

#include "programs/StandardOutput.h"

#include <unistd.h>

#include <ios>

namespace vendil {

void bufferStandardOutput() {
  if (isatty(STDOUT_FILENO) == 0) {
    std::ios::sync_with_stdio(false);
  }
}

}  // namespace vendil

/*
 * Runs a program's body and settles the exit code, counting lost standard output as a failure.
 */
#include "programs/ProgramExit.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <system_error>

namespace vendil {
namespace {

// False when standard output lost anything; *reason is the system's error text when it is known.
bool outputDelivered(std::string& reason) {
  // std::cout goes first, as its text may pass through the C library's buffer, which fflush then
  // empties. errno is cleared in between so that no stale error is reported.
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout && std::ferror(stdout) == 0) {
    return true;
  }
  if (error != 0) {
    reason = std::generic_category().message(error);
  }
  return false;
}

}  // namespace

int runProgram(const char* program, const std::function<int()>& body) {
  std::signal(SIGPIPE, SIG_IGN);
  // Starting from failure gives the out-of-memory path its code, as body then assigns none.
  int code = exitProgramFailed;
  try {
    code = body();
  } catch (const std::bad_alloc&) {
    std::cerr << program << ": out of memory" << std::endl;
  }
  std::string reason;
  if (!outputDelivered(reason)) {
    std::cerr << program << ": cannot write standard output" << (reason.empty() ? "" : ": " + reason)
              << std::endl;
    return code != 0 ? code : exitProgramFailed;
  }
  return code;
}

}  // namespace vendil

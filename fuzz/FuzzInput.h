#pragma once
// What the fuzzers over files share: the framework's messages silenced, and one temporary file that
// takes each input, removed when the fuzzer ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

namespace fuzzsupport {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

inline std::string& inputPath() {
  static std::string path;
  return path;
}

inline void removeInput() { std::remove(inputPath().c_str()); }

// The framework's messages are expected output here; libFuzzer's own reports bypass these streams.
// The input file is made under /tmp with the given name start.
inline void prepareInputFile(const std::string& nameStart) {
  static NullBuffer quiet;
  std::cerr.rdbuf(&quiet);
  std::cout.rdbuf(&quiet);
  std::string pattern = "/tmp/" + nameStart + "-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    std::perror("mkstemp");
    std::abort();
  }
  close(descriptor);
  inputPath() = pattern;
  std::atexit(removeInput);
}

}  // namespace fuzzsupport

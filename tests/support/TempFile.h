#pragma once
// Temporary files for the tests, and reading a file whole.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The whole content of a file; empty when it cannot be read.
inline std::string fileContents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A file under the system's temporary folder, removed with the object. The name carries the process
// number, since the test runner runs tests side by side in processes of their own.
class TempFile {
 public:
  explicit TempFile(const std::string& name, const std::string& content = "")
      : path_(std::filesystem::temp_directory_path() /
              ("vendil-test-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove(path_);
    if (!content.empty()) {
      std::ofstream(path_, std::ios::binary) << content;
    }
  }
  ~TempFile() { std::filesystem::remove(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path() const { return path_.string(); }
  std::string read() const { return fileContents(path()); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport

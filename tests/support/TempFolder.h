#pragma once
// A folder of a test's own under the system's temporary folder, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "vendil-folder-XXXXXX";
    path_ = std::string(mkdtemp(pattern.data())) + "/";
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // A name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testsupport

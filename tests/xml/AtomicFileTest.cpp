// Whole-file writes: the old file survives every failure, links are replaced, devices written in place.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <vendil/xml/atomicfile.h>

#include "support/TempFile.h"

namespace vendil {
namespace {

using testsupport::fileContents;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/vendil_atomic_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : names()) std::remove((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
  }
  std::string path(const char* name) const { return folder_ + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    DIR* directory = opendir(folder_.c_str());
    while (dirent* entry = directory == nullptr ? nullptr : readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    if (directory != nullptr) closedir(directory);
    return found;
  }
  static void put(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  std::string folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingBeside) {
  std::string file = path("milestone.txt");
  put(file, "old contents");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(file, std::string("new\0contents", 12)));
  EXPECT_EQ(fileContents(file), std::string("new\0contents", 12));
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"milestone.txt"});
}

TEST_F(AtomicFileTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  std::string file = path("milestone.txt");
  put(file, "the previous good milestone");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past 16 bytes every write fails, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    bool written = writeFileAtomically(file, std::string(100000, 'x'), &reason);
    _exit(written ? 1 : reason == "File too large" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileContents(file), "the previous good milestone");
  EXPECT_EQ(names(), std::vector<std::string>{"milestone.txt"});
}

TEST_F(AtomicFileTest, ALinkAtTheTargetIsReplacedAndWhatItPointsToIsUntouched) {
  std::string pointee = path("precious.txt");
  std::string link = path("milestone.txt");
  put(pointee, "precious");
  ASSERT_EQ(symlink(pointee.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeFileAtomically(link, "milestone"));
  struct stat status;
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(fileContents(link), "milestone");
  EXPECT_EQ(fileContents(pointee), "precious");
}

TEST_F(AtomicFileTest, FailuresNameTheirReasonAndLeaveTheOldFile) {
  std::string file = path("plain.txt");
  put(file, "kept");
  ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
  struct Case {
    std::string target;
    const char* reason;
  };
  const Case cases[] = {
      {path("folder"), "Is a directory"},
      {path("missing") + "/file.txt", "No such file or directory"},
      {file + "/file.txt", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(writeFileAtomically(c.target, "text", &reason)) << c.target;
    EXPECT_EQ(reason, c.reason) << c.target;
  }
  EXPECT_EQ(fileContents(file), "kept");
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(AtomicFileTest, ADeviceIsWrittenInPlace) {
  EXPECT_TRUE(writeFileAtomically("/dev/null", "text"));
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  if (access("/dev/full", W_OK) == 0) {
    std::string reason;
    EXPECT_FALSE(writeFileAtomically("/dev/full", "text", &reason));
    EXPECT_EQ(reason, "No space left on device");
  }
}

// A library that writes by name gets the temporary file's name, never the target's.
TEST_F(AtomicFileTest, AFileWrittenByNameReplacesTheTargetOnlyWhenTheWriterSucceeds) {
  std::string file = path("melody.mid");
  put(file, "old contents");
  std::string given;
  auto writer = [&given](bool succeeds) {
    return [&given, succeeds](const std::string& name) {
      given = name;
      put(name, "new contents");
      return succeeds;
    };
  };
  std::string reason;
  EXPECT_FALSE(writeFileAtomically(file, writer(false), &reason));
  EXPECT_EQ(reason, "Input/output error");  // the writer set no errno of its own
  EXPECT_EQ(fileContents(file), "old contents");
  EXPECT_EQ(names(), std::vector<std::string>{"melody.mid"});
  ASSERT_TRUE(writeFileAtomically(file, writer(true)));
  EXPECT_NE(given, file);
  EXPECT_EQ(given.substr(0, folder_.size()), folder_);
  EXPECT_EQ(fileContents(file), "new contents");
  EXPECT_EQ(names(), std::vector<std::string>{"melody.mid"});
}

}  // namespace
}  // namespace vendil

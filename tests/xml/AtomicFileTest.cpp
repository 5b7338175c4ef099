// Whole-file writes: the old file survives every failure, links are followed, devices written in place.
#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <vendil/xml/atomicfile.h>

#include "support/TempFile.h"

namespace vendil {
namespace {

using testsupport::fileContents;

// Runs writeFileAtomically and canWriteOutput against real files in a folder of its own. SetUp
// makes the folder, tests fill it through path and put, and names lists what is left, which is how
// a forgotten temporary shows up. Tests that need a file size limit, a dead process id or a second
// end for a pipe fork a child, which passes its verdict back as its exit status. TearDown deletes
// files, links and empty folders only, so a test that fills a subfolder has to empty it itself.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/vendil_atomic_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable buffer and pattern holds the
    // real name afterwards.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // names returns a finished list before the first removal, so the folder is not changed while
    // it is being read. The rmdir below succeeds only once everything is gone.
    for (const std::string& name : names()) std::remove((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
  }
  std::string path(const char* name) const { return folder_ + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    DIR* directory = opendir(folder_.c_str());
    // A folder that could not be opened gives a null entry at once and so an empty list. readdir
    // promises no order, so a test that expects several names must sort them.
    while (dirent* entry = directory == nullptr ? nullptr : readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    if (directory != nullptr) closedir(directory);
    return found;
  }
  static void put(const std::string& file, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before put returns.
    std::ofstream(file, std::ios::binary) << text;
  }

  std::string folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingBeside) {
  std::string file = path("milestone.txt");
  put(file, "old contents");
  // 0640 is neither 0600 nor 0644, the modes new files commonly get, so a match later points to
  // the old file's mode being carried over.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  // The count is needed because of the zero byte: 3 + 1 + 8 = 12. Without it the string would end
  // after "new".
  ASSERT_TRUE(writeFileAtomically(file, std::string("new\0contents", 12)));
  EXPECT_EQ(fileContents(file), std::string("new\0contents", 12));
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // The mask drops the file type bits, which st_mode also holds.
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
    // The limit is set in the child only, as the parent must still be able to write. With SIGXFSZ
    // ignored, a write beyond the limit fails with EFBIG instead of killing the process, which
    // gives the reason checked below.
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    bool written = writeFileAtomically(file, std::string(100000, 'x'), &reason);
    // Exit code 0 means the write failed for the expected reason, 1 that it succeeded, 2 that the
    // reason was another. _exit skips the exit handlers and stdio buffers inherited from the test
    // program.
    _exit(written ? 1 : reason == "File too large" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileContents(file), "the previous good milestone");
  EXPECT_EQ(names(), std::vector<std::string>{"milestone.txt"});
}

// A link stays a link: the file it ends in is replaced in its own folder, however the link is written.
TEST_F(AtomicFileTest, ALinkIsFollowedToTheFileItEndsInWhichIsReplacedInItsOwnFolder) {
  ASSERT_EQ(mkdir(path("music").c_str(), 0755), 0);
  put(path("music/old.mid"), "old");
  struct Case {
    const char* link;
    std::string pointsTo;
    const char* endsIn;
  };
  // The order matters: "chained" points to the link "absolute" made by the first case. Relative
  // targets are resolved from the folder the link is in.
  const Case cases[] = {
      {"absolute", path("music/old.mid"), "music/old.mid"},
      {"relative", "music/old.mid", "music/old.mid"},
      {"chained", "absolute", "music/old.mid"},
      {"dangling", "music/new.mid", "music/new.mid"},  // the file it names is made
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.pointsTo.c_str(), path(c.link).c_str()), 0);
    // The link's own name is the text written, so each case leaves different contents and a result
    // left by the case before would not pass.
    ASSERT_TRUE(writeFileAtomically(path(c.link), c.link)) << c.link;
    struct stat status;
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(path(c.link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.link;
    EXPECT_EQ(fileContents(path(c.endsIn)), c.link);
  }
  DIR* music = opendir(path("music").c_str());
  int entries = 0;
  while (readdir(music) != nullptr) ++entries;
  closedir(music);
  EXPECT_EQ(entries, 4);  // ".", "..", old.mid and new.mid: no temporary left in the target's folder
  std::remove(path("music/old.mid").c_str());
  std::remove(path("music/new.mid").c_str());
  rmdir(path("music").c_str());
}

TEST_F(AtomicFileTest, ALoopOfLinksIsRefused) {
  // Each link names the other, so following them never ends in a file. The expected reason is the
  // system's text for ELOOP.
  ASSERT_EQ(symlink("b", path("a").c_str()), 0);
  ASSERT_EQ(symlink("a", path("b").c_str()), 0);
  std::string reason;
  EXPECT_FALSE(writeFileAtomically(path("a"), "text", &reason));
  EXPECT_EQ(reason, "Too many levels of symbolic links");
}

// A pipe, named or reached through a descriptor under /proc, directly or by a link, takes the
// bytes as they come and stays what it was.
TEST_F(AtomicFileTest, APipeIsWrittenInPlaceHoweverItIsNamed) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The text of such a link looks like pipe:[number] and names no file in a folder, so the target
  // has to be opened through the link, not looked up by its text.
  const std::string descriptor = "/proc/self/fd/" + std::to_string(ends[1]);
  ASSERT_EQ(symlink(descriptor.c_str(), path("to-descriptor").c_str()), 0);
  ASSERT_EQ(symlink("fifo", path("to-fifo").c_str()), 0);
  for (const std::string& name : {descriptor, path("to-descriptor")}) {
    // Seven bytes fit in the pipe's buffer, so the write finishes although nobody is reading yet.
    ASSERT_TRUE(writeFileAtomically(name, "through")) << name;
    char bytes[16] = {};
    ASSERT_EQ(read(ends[0], bytes, sizeof bytes), 7);
    EXPECT_EQ(std::string(bytes, 7), "through");
  }
  close(ends[0]);
  close(ends[1]);
  for (const char* name : {"fifo", "to-fifo"}) {
    // Opening a fifo for writing waits for a reader, so the reader must be another process started
    // before the write.
    const pid_t reader = fork();
    if (reader == 0) {
      std::ifstream fifo(path("fifo"));
      std::string line;
      std::getline(fifo, line);
      // getline drops the newline, so "melody\n" arrives as "melody".
      _exit(line == "melody" ? 0 : 1);
    }
    ASSERT_TRUE(writeFileAtomically(path(name), std::string("melody\n"))) << name;
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
  }
  struct stat status;
  ASSERT_EQ(lstat(path("fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// "-" is standard output, after what the program printed there before.
TEST_F(AtomicFileTest, ADashIsStandardOutput) {
  const std::string captured = path("stdout.txt");
  // Anything still buffered must go to the real output first, or it would end up in the captured
  // file.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(dup2(file, STDOUT_FILENO), 0);
  // This text may still sit in the stdio buffer when the write starts, so the expected order
  // depends on the writer taking that buffer into account.
  std::printf("printed before ");
  const bool written = writeFileAtomically("-", "and the file");
  std::fflush(stdout);
  // Standard output is restored before the checks, so that their messages do not go into the
  // captured file.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(file);
  EXPECT_TRUE(written);
  EXPECT_EQ(fileContents(captured), "printed before and the file");
}

// Names as long as a folder allows can be written, and the temporaries of killed writers go.
TEST_F(AtomicFileTest, TemporaryNamesFitAndThoseOfDeadWritersAreRemoved) {
  // 255 bytes is the usual limit for one name, so a temporary that added a process id and suffix
  // to the whole name would not fit.
  const std::string longest(255, 'n');
  ASSERT_TRUE(writeFileAtomically(path(longest.c_str()), "long"));
  EXPECT_EQ(fileContents(path(longest.c_str())), "long");
  std::remove(path(longest.c_str()).c_str());
  // Once reaped, the child leaves an id with no process behind it. Before waitpid it would be a
  // zombie and still count as existing.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = ".run.ckpt." + std::to_string(gone) + ".3.tmp";
  // The parent of the test program is still running, so its id stands for a live writer. Apart
  // from the process id the name equals the stale one.
  const std::string alive = ".run.ckpt." + std::to_string(getppid()) + ".3.tmp";
  put(path(stale.c_str()), "left by a killed run");
  put(path(alive.c_str()), "a run still writing");
  put(path(".run.ckpt.notes.tmp"), "a user's");
  ASSERT_TRUE(writeFileAtomically(path("run.ckpt"), "checkpoint"));
  std::vector<std::string> left = names();
  // Digits sort before "n" and "." before "r", which gives the order expected below.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{alive, ".run.ckpt.notes.tmp", "run.ckpt"}));
}

TEST_F(AtomicFileTest, ATrialTellsWhetherAnOutputCanBeWrittenAndLeavesNothing) {
  std::string reason;
  EXPECT_TRUE(canWriteOutput(path("new.ckpt"), &reason)) << reason;
  EXPECT_TRUE(canWriteOutput("-"));
  EXPECT_FALSE(canWriteOutput(path("missing/new.ckpt"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
  // new.ckpt did not exist before the trial, so a target or temporary made by it would be listed
  // here.
  EXPECT_TRUE(names().empty());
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
  // The two entries are plain.txt and folder.
  EXPECT_EQ(names().size(), 2u);
}

// The device nodes are made in the test's folder (as root): nothing under /dev is touched.
TEST_F(AtomicFileTest, ADeviceIsWrittenInPlaceAndItsErrorsReported) {
  // Making device nodes needs privileges, so a run by an ordinary user normally ends in the skip.
  if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "device nodes cannot be made here";
  }
  ASSERT_EQ(symlink("null", path("to-null").c_str()), 0);
  for (const char* name : {"null", "to-null"}) {
    EXPECT_TRUE(writeFileAtomically(path(name), "text")) << name;
  }
  struct stat status;
  ASSERT_EQ(stat(path("null").c_str(), &status), 0);
  // Had the node been replaced through a rename, a regular file would stand here.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  std::string reason;
  EXPECT_FALSE(writeFileAtomically(path("full"), "text", &reason));
  EXPECT_EQ(reason, "No space left on device");
  // The three are null, full and to-null, so the failed write left no temporary.
  EXPECT_EQ(names().size(), 3u);
}

// A library that writes by name gets the temporary file's name, never the target's.
TEST_F(AtomicFileTest, AFileWrittenByNameReplacesTheTargetOnlyWhenTheWriterSucceeds) {
  std::string file = path("melody.mid");
  put(file, "old contents");
  std::string given;
  // Builds a callback that notes the name it was given, writes the new contents and then reports
  // the chosen result. The failing one thus leaves a filled temporary that has to be discarded.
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
  // The temporary lies in the target's folder, because a rename cannot cross file systems.
  EXPECT_EQ(given.substr(0, folder_.size()), folder_);
  EXPECT_EQ(fileContents(file), "new contents");
  EXPECT_EQ(names(), std::vector<std::string>{"melody.mid"});
}

}  // namespace
}  // namespace vendil

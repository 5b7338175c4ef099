// Whole-file writes through a temporary file beside the target, renamed over it once it is on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <vendil/xml/atomicfile.h>

namespace vendil {
namespace detail {
namespace {

WholeFileWrite fails(WholeFileWrite outcome, int error, std::string* reason) {
  if (reason != nullptr) *reason = std::generic_category().message(error);
  return outcome;
}

bool refused(int error, std::string* reason) {
  fails(WholeFileWrite::NotCreated, error, reason);
  return false;
}

bool writeAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Puts the content into an open file, by its descriptor or by its name.
using Filler = std::function<bool(int descriptor, const std::string& name)>;

// A device or a pipe takes the bytes as they come; a file behind a descriptor under /proc (standard
// output sent to a file) is emptied first, as a shell's ">" would.
WholeFileWrite writeInPlace(const std::string& path, const Filler& fill, std::string* reason) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (descriptor < 0) return fails(WholeFileWrite::NotCreated, errno, reason);
  bool written = fill(descriptor, path);
  int failure = errno;
  if (::close(descriptor) != 0 && written) failure = errno, written = false;
  return written ? WholeFileWrite::Written : fails(WholeFileWrite::NotWritten, failure, reason);
}

constexpr std::size_t keptOfName = 100;  // of the target's name in a temporary's: every name then fits
constexpr const char* temporaryEnding = ".tmp";

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.PID.N.tmp" with NAME cut short; the process in it tells whether the file is still in use.
std::string temporaryPrefix(const std::string& path) {
  return "." + nameOf(path).substr(0, keptOfName) + ".";
}

// The process a temporary file of ours was made by; 0 for a file that is not one.
pid_t writerOf(const std::string& name, const std::string& prefix) {
  const std::string ending = temporaryEnding;
  if (name.size() <= prefix.size() + ending.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
    return 0;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
  const size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string::npos || middle.find_first_not_of("0123456789.") != std::string::npos ||
      middle.find('.', dot + 1) != std::string::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::strtol(middle.c_str(), nullptr, 10));
}

// Temporaries beside path left by writers that were killed: removed once per path and process.
void removeStaleTemporaries(const std::string& path) {
  static std::mutex guard;
  static std::set<std::string> swept;
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (!swept.insert(path).second) return;
  }
  const std::string folder = folderOf(path);
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return;
  const std::string prefix = temporaryPrefix(path);
  while (const dirent* entry = ::readdir(entries)) {
    const pid_t writer = writerOf(entry->d_name, prefix);
    if (writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH) {
      ::unlink((folder + entry->d_name).c_str());
    }
  }
  ::closedir(entries);
}

// A name beside path that no other file has: made with O_EXCL, so a file or a link planted under it
// is never opened. The process and a counter keep runs and threads apart.
int createBeside(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  removeStaleTemporaries(path);
  const std::string start = folderOf(path) + temporaryPrefix(path) + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = start + std::to_string(counter++) + temporaryEnding;
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// The rename itself lives in the folder; syncing it makes the new name survive a crash too.
void syncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// Standard output takes what the program printed so far first.
WholeFileWrite writeStandardOutput(const Filler& fill, std::string* reason) {
  std::cout.flush();
  std::fflush(stdout);
  errno = 0;
  if (fill(STDOUT_FILENO, "/dev/stdout")) return WholeFileWrite::Written;
  return fails(WholeFileWrite::NotWritten, errno == 0 ? EIO : errno, reason);
}

WholeFileWrite writeThrough(const std::string& given, const Filler& fill, std::string* reason) {
  OutputTarget output;
  std::string why;
  if (!resolveOutput(given, output, &why)) {
    if (reason != nullptr) *reason = why;
    return WholeFileWrite::NotCreated;
  }
  if (output.kind == OutputTarget::Kind::StandardOutput) return writeStandardOutput(fill, reason);
  if (output.kind == OutputTarget::Kind::InPlace) return writeInPlace(output.path, fill, reason);
  const std::string& path = output.path;
  struct stat target;
  const bool exists = ::lstat(path.c_str(), &target) == 0;

  std::string temporary;
  int descriptor = createBeside(path, temporary);
  if (descriptor < 0)
    return fails(WholeFileWrite::NotCreated, errno, reason);  // a missing folder, a closed one
  int failure = 0;  // the first error, kept past the calls that clean up after it
  auto holds = [&failure](bool fine) {
    if (!fine && failure == 0) failure = errno;
    return fine;
  };
  bool done = holds(!exists || ::fchmod(descriptor, target.st_mode & 07777) == 0) &&
              holds(fill(descriptor, temporary)) && holds(::fsync(descriptor) == 0);
  done = holds(::close(descriptor) == 0) && done;
  done = done && holds(::rename(temporary.c_str(), path.c_str()) == 0);
  if (!done) {
    ::unlink(temporary.c_str());
    return fails(WholeFileWrite::NotWritten, failure, reason);
  }
  syncFolderOf(path);
  return WholeFileWrite::Written;
}

// What a link says, as a path from the working directory.
bool followLink(std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return false;
  target.resize(static_cast<size_t>(length));
  path = target.front() == '/' ? target : folderOf(path) + target;
  return true;
}

bool isUnderProc(const std::string& path) { return path.rfind("/proc/", 0) == 0; }

}  // namespace

WholeFileWrite writeWholeFile(const std::string& path, std::string_view content, std::string* reason) {
  return writeThrough(
      path, [content](int descriptor, const std::string&) { return writeAll(descriptor, content); }, reason);
}

}  // namespace detail

bool resolveOutput(const std::string& path, OutputTarget& target, std::string* reason) {
  if (path == standardOutputName) {
    target = {OutputTarget::Kind::StandardOutput, path};
    return true;
  }
  if (path.empty()) return detail::refused(ENOENT, reason);
  std::string current = path;
  // A descriptor under /proc names no file that could be replaced: its link text may be "pipe:[7]".
  constexpr int mostLinks = 40;
  for (int link = 0; link <= mostLinks && !detail::isUnderProc(current); ++link) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) break;  // a closed folder: the write itself names it
      target = {OutputTarget::Kind::Replaced, current};
      return true;
    }
    if (S_ISDIR(status.st_mode)) return detail::refused(EISDIR, reason);
    if (S_ISREG(status.st_mode)) {
      target = {OutputTarget::Kind::Replaced, current};
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      target = {OutputTarget::Kind::InPlace, current};
      return true;
    }
    if (link == mostLinks) return detail::refused(ELOOP, reason);
    if (!detail::followLink(current)) return detail::refused(errno, reason);
  }
  struct stat status;
  const bool throughProc = detail::isUnderProc(current);
  if (throughProc && ::stat(current.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return detail::refused(EISDIR, reason);
  }
  target = {throughProc ? OutputTarget::Kind::InPlace : OutputTarget::Kind::Replaced, current};
  return true;
}

bool canWriteOutput(const std::string& path, std::string* reason) {
  OutputTarget target;
  if (!resolveOutput(path, target, reason)) return false;
  if (target.kind != OutputTarget::Kind::Replaced) return true;
  std::string temporary;
  const int descriptor = detail::createBeside(target.path, temporary);
  if (descriptor < 0) return detail::refused(errno, reason);
  ::close(descriptor);
  ::unlink(temporary.c_str());
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* reason) {
  return detail::writeWholeFile(path, content, reason) == detail::WholeFileWrite::Written;
}

bool writeFileAtomically(const std::string& path, const FileFiller& fill, std::string* reason) {
  // The library writes through a name of its own; fsync of the descriptor still reaches its data.
  auto byName = [&fill](int, const std::string& name) {
    errno = 0;
    if (fill(name)) return true;
    if (errno == 0) errno = EIO;
    return false;
  };
  return detail::writeThrough(path, byName, reason) == detail::WholeFileWrite::Written;
}

}  // namespace vendil

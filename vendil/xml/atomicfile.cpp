// Whole-file writes through a temporary file beside the target, renamed over it once it is on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cerrno>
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

// A device or a pipe takes the bytes as they come.
WholeFileWrite writeInPlace(const std::string& path, const Filler& fill, std::string* reason) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return fails(WholeFileWrite::NotCreated, errno, reason);
  bool written = fill(descriptor, path);
  int failure = errno;
  if (::close(descriptor) != 0 && written) failure = errno, written = false;
  return written ? WholeFileWrite::Written : fails(WholeFileWrite::NotWritten, failure, reason);
}

// A name beside path that no other file has: made with O_EXCL, so a file or a link planted under it
// is never opened. The process and a counter keep runs and threads apart.
int createBeside(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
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

WholeFileWrite writeThrough(const std::string& path, const Filler& fill, std::string* reason) {
  if (path.empty()) return fails(WholeFileWrite::NotCreated, ENOENT, reason);
  struct stat target;
  bool exists = ::lstat(path.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) return fails(WholeFileWrite::NotCreated, errno, reason);  // a closed folder
  if (exists && S_ISDIR(target.st_mode)) return fails(WholeFileWrite::NotCreated, EISDIR, reason);
  if (exists && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return writeInPlace(path, fill, reason);

  std::string temporary;
  int descriptor = createBeside(path, temporary);
  if (descriptor < 0)
    return fails(WholeFileWrite::NotCreated, errno, reason);  // a missing folder, a closed one
  int failure = 0;  // the first error, kept past the calls that clean up after it
  auto holds = [&failure](bool fine) {
    if (!fine && failure == 0) failure = errno;
    return fine;
  };
  bool done =
      holds(!exists || !S_ISREG(target.st_mode) || ::fchmod(descriptor, target.st_mode & 07777) == 0) &&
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

}  // namespace

WholeFileWrite writeWholeFile(const std::string& path, std::string_view content, std::string* reason) {
  return writeThrough(
      path, [content](int descriptor, const std::string&) { return writeAll(descriptor, content); }, reason);
}

}  // namespace detail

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

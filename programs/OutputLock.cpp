/*
 * Guards an output with an flock on a hidden file beside it, held from take until the OutputLock
 * is destroyed. One object can hold several locks, one for each successful take of a replaced
 * file.
 */
#include "programs/OutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <vendil/xml/atomicfile.h>

namespace vendil {
namespace {

std::string lockPathOf(const std::string& path) {
  // "out/run.ckpt" gives "out/.run.ckpt.lock"; without a slash the name starts at 0, and
  // "run.ckpt" gives ".run.ckpt.lock".
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".lock";
}

// Whether the descriptor still holds the file the name points to: a run that gave its lock up
// removed the name, and a new lock file may stand there.
bool stillNamed(int descriptor, const std::string& name) {
  struct stat opened;
  struct stat current;
  return ::fstat(descriptor, &opened) == 0 && ::stat(name.c_str(), &current) == 0 &&
         opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

}  // namespace

OutputLock::~OutputLock() {
  // The name is removed while the lock is still held; after a close, another run could lock the
  // file and then lose its name to this unlink.
  for (const Held& lock : held_) {
    ::unlink(lock.lockPath.c_str());
    ::close(lock.descriptor);
  }
}

bool OutputLock::take(const std::string& path, std::string& reason) {
  OutputTarget target;
  if (!resolveOutput(path, target, &reason)) {
    return false;
  }
  if (target.kind != OutputTarget::Kind::Replaced) {
    return true;
  }
  const std::string lockPath = lockPathOf(target.path);
  for (;;) {
    const int descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
      reason = std::generic_category().message(errno);
      return false;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      // errno is read before close, which may change it.
      reason = errno == EWOULDBLOCK ? "another run is writing it" : std::generic_category().message(errno);
      ::close(descriptor);
      return false;
    }
    // The holder may have unlinked the file between the open and the flock above; such a lock
    // guards nothing, so the loop opens the name again.
    if (stillNamed(descriptor, lockPath)) {
      held_.push_back({descriptor, lockPath});
      return true;
    }
    ::close(descriptor);
  }
}

}  // namespace vendil

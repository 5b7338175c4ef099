#pragma once
// Files a run owns while it writes them: a second run on the same checkpoint or statistics file is
// refused instead of mixing its writes with the first one's.
#include <string>
#include <vector>

namespace vendil {

class OutputLock {
 public:
  OutputLock() = default;
  // Gives every file up, removing the lock files.
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Takes the file at path (the end of any links) for this process, through the lock file
  // ".NAME.lock" beside it; false with *reason when another process holds it or the lock file cannot
  // be made. A target written in place (a device, a pipe, "-") needs no lock.
  bool take(const std::string& path, std::string& reason);

 private:
  struct Held {
    int descriptor;
    std::string lockPath;
  };
  std::vector<Held> held_;
};

}  // namespace vendil

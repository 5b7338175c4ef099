#pragma once
// The vendil program's islands on Open MPI: one island per process of the job.
#include <vendil/framework/IslandLink.h>

namespace vendil {

// Joins the job when the program was started by mpirun, and leaves it when destroyed; a program
// started directly stays a single process and never touches MPI.
class MpiSession {
 public:
  MpiSession(int& argc, char**& argv);
  ~MpiSession();
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;

  // The job's islands; empty when the program runs by itself.
  IslandLinkP islands() const;
  // Ends every process of the job at once with the code, after flushing what this one printed: for an
  // island that fails while the others would wait for it.
  [[noreturn]] void abandon(int code) const;

 private:
  bool joined_ = false;
};

}  // namespace vendil

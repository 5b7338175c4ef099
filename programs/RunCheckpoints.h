#pragma once
// The runner's checkpoints: written every N generations, and once more when SIGINT or SIGTERM asks
// the run to end, after the generation in progress.
#include <cstdint>
#include <iosfwd>
#include <string>

#include <vendil/framework/Forward.h>

namespace vendil {

class RunCheckpoints {
 public:
  // every 0: only when a signal ends the run.
  RunCheckpoints(std::string path, std::uint32_t every) : path_(std::move(path)), every_(every) {}
  // Gives SIGINT and SIGTERM back to the system.
  ~RunCheckpoints();
  RunCheckpoints(const RunCheckpoints&) = delete;
  RunCheckpoints& operator=(const RunCheckpoints&) = delete;

  // Catches SIGINT and SIGTERM from now on (a second one ends the program at once, as usual) and
  // watches the state's generations; lines about the checkpoints go to errors.
  void attach(State& state, std::ostream& errors);
  // 128 + the number of the signal that ended the run; 0 when none did.
  int interruptedCode() const { return interruptedBy_ == 0 ? 0 : 128 + interruptedBy_; }

 private:
  void afterGeneration(State& state, std::uint32_t generation, std::ostream& errors);
  bool save(const State& state, std::ostream& errors) const;

  std::string path_;
  std::uint32_t every_;
  int interruptedBy_ = 0;
};

}  // namespace vendil

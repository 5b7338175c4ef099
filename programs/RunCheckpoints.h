#pragma once
// The runner's checkpoints: written every N generations, and once more when SIGINT or SIGTERM asks
// the run to end, after the generation in progress. Islands each write their own file, all at the
// same generation.
#include <signal.h>

#include <cstdint>
#include <iosfwd>
#include <string>

#include <vendil/framework/Forward.h>
#include <vendil/framework/IslandLink.h>

namespace vendil {

// Island R's own file of a name that every island is given: the name itself for island 0 (and a
// single run), NAME.R for the others.
std::string islandFileName(const std::string& name, std::size_t island);

class RunCheckpoints {
 public:
  // every 0: only when a signal ends the run.
  RunCheckpoints(std::string path, std::uint32_t every) : path_(std::move(path)), every_(every) {}
  // Gives SIGINT and SIGTERM back the actions they had before attach.
  ~RunCheckpoints();
  RunCheckpoints(const RunCheckpoints&) = delete;
  RunCheckpoints& operator=(const RunCheckpoints&) = delete;

  // Catches SIGINT and SIGTERM from now on (a second one ends the program at once, as usual) and
  // watches the state's generations; lines about the checkpoints go to errors. Among islands, each
  // writes islandFileName(path, its number), and the end a signal asks of one is agreed by all.
  void attach(State& state, std::ostream& errors);
  // 128 + the number of the signal that ended the run; 0 when none did.
  int interruptedCode() const { return interruptedBy_ == 0 ? 0 : 128 + interruptedBy_; }

 private:
  void afterGeneration(State& state, std::uint32_t generation, std::ostream& errors);
  bool save(const State& state, std::ostream& errors) const;

  std::string path_;     // the name given; island 0's file
  std::string ownPath_;  // this island's file
  std::uint32_t every_;
  IslandLinkP islands_;  // the job's islands; empty for a single run
  int interruptedBy_ = 0;
  bool attached_ = false;
  struct sigaction previousInterrupt_ {};  // SIGINT's action before attach
  struct sigaction previousTerminate_ {};  // SIGTERM's
};

}  // namespace vendil

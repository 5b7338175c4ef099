#pragma once
// The runner's checkpoints: written every N generations, and once more when SIGINT, SIGTERM or SIGHUP
// asks the run to end, after the generation in progress. Islands each write their own file, all at the
// same generation.
#include <signal.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/framework/IslandLink.h>

namespace vendil {

class RunCheckpoints {
 public:
  // every 0: only when a signal ends the run. resumeOptions: what the "resume with" line adds to
  // --resume so that the run goes on as it would have (" --stats s.csv").
  RunCheckpoints(std::string path, std::uint32_t every, std::string resumeOptions)
      : path_(std::move(path)), every_(every), resumeOptions_(std::move(resumeOptions)) {}
  // Gives the signals back as they were.
  ~RunCheckpoints();
  RunCheckpoints(const RunCheckpoints&) = delete;
  RunCheckpoints& operator=(const RunCheckpoints&) = delete;

  // Catches SIGINT, SIGTERM and SIGHUP (unless ignored, as under nohup) from now on (a second one ends the
  // program at once, as usual) and watches the state's generations; lines about the checkpoints go to errors.
  // Among islands, each writes islandFileName(path, its number), and the end a signal asks of one is agreed
  // by all.
  void attach(State& state, std::ostream& errors);
  // 128 + the number of the signal that ended the run; 0 when none did.
  int interruptedCode() const { return interruptedBy_ == 0 ? 0 : 128 + interruptedBy_; }
  // Whether a checkpoint could not be written: the failure is told once and stops the run.
  bool failed() const { return failed_; }

 private:
  void afterGeneration(State& state, std::uint32_t generation, std::ostream& errors);
  bool save(State& state, std::ostream& errors);

  std::string path_;     // the name given; island 0's file
  std::string ownPath_;  // this island's file
  std::uint32_t every_;
  std::string resumeOptions_;
  IslandLinkP islands_;  // the job's islands; empty for a single run
  int interruptedBy_ = 0;
  bool failed_ = false;
  std::vector<std::pair<int, struct sigaction>> previous_;  // the actions the caught signals had
};

}  // namespace vendil

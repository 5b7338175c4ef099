#pragma once
// A whole run of the framework from a configuration file, scored by a built-in problem: the logic
// of the vendil program.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <vendil/framework/IslandLink.h>

namespace vendil {

// The command line as typed; the checks are runConfiguration's.
struct RunOptions {
  std::string configPath;
  std::vector<std::string> settings;    // --set KEY=VALUE, in order
  std::optional<std::string> seed;      // --seed S, applied after every --set
  bool quiet = false;                   // no trace; the best of run and the statistics still print
  std::string outDir;                   // where the run's files go; empty for the working directory
  std::string traceDir;                 // --trace-dir: the traces of the islands after the first
  IslandLinkP islands;                  // the job's islands when run by mpirun; empty otherwise
  std::function<void(int)> abandonJob;  // ends the whole job with a code: set with islands
  bool strict = false;                  // an unknown section or key in the file fails the run
  std::string statsPath;                // per-generation figures (.csv or .jsonl); empty for none
  bool progress = false;                // a progress line on standard error, when that is a terminal
  std::string checkpointPath;           // where checkpoints go; empty for none (a resumed run: its own)
  std::uint32_t checkpointEvery = 0;    // a checkpoint every this many generations; 0: only on a signal
  std::string resumePath;               // the checkpoint a run goes on from, instead of configPath
};

// Exit codes of the runner.
constexpr int exitSuccess = 0;
constexpr int exitRunFailed = 1;
constexpr int exitBadUsage = 2;

// Runs the evolution the configuration file describes, or goes on with the run a checkpoint holds,
// its trace and report on out. A refused option gives one line on errors and exitBadUsage; a
// configuration, checkpoint or run that fails, exitRunFailed; a run that a signal ended after
// writing its checkpoint, 128 + the signal's number.
// As one island of several, island 0 writes as a single run does (its report covering every
// island); the others write only their trace, to traceDir/trace-R.txt when traceDir is given, and
// their milestone and checkpoint files' names end in ".R". Every island gives up when any fails to
// start, and what they said while starting is written once, by island 0. An island whose run fails
// once under way (out of memory, an error while it evolves) ends the whole job through abandonJob,
// since the others would wait for it; one whose file cannot be written asks every island to stop.
int runConfiguration(const RunOptions& options, std::ostream& out, std::ostream& errors);

// Where the run writes a file of this name: inside the output folder when one is given, unless the
// name is absolute or "-" (standard output).
std::string outputPath(const RunOptions& options, const std::string& name);

}  // namespace vendil

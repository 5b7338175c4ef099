#pragma once
// A command that keeps running beside the run and answers text with lines of text: started once
// through the shell, talked to over one socket that is both its standard input and its standard
// output, and ended with the object.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vendil {

class CommandProcess {
 public:
  // How an exchange ended.
  enum class Outcome {
    Answered,  // every line asked for came back
    Ended,     // the command closed its output, or died, first
    TimedOut,  // a line did not come within the time allowed
  };

  // Starts `sh -c command`; its standard error stays the program's. Throws std::system_error when
  // the system cannot start it.
  explicit CommandProcess(const std::string& command);
  // Closes the command's input, gives it a moment to end by itself, then kills it.
  ~CommandProcess();
  CommandProcess(const CommandProcess&) = delete;
  CommandProcess& operator=(const CommandProcess&) = delete;

  // Sends the request and reads `count` lines back (without their line ends), writing and reading
  // at once so that a command that answers before it has read everything cannot block the run.
  // Waits at most `timeoutSeconds` for each line (0: no limit). `answers` holds the lines that came.
  Outcome exchange(const std::string& request, std::size_t count, double timeoutSeconds,
                   std::vector<std::string>& answers);
  // Text received after the last line asked for, which no request wanted.
  const std::string& surplus() const { return received_; }
  // How the command ended ("exit code 3", "signal 9"), once an exchange found it gone.
  std::string endDescription();

 private:
  // Collects the command's end if it comes within the time; true once collected.
  bool reap(std::chrono::steady_clock::duration within);
  // Moves one whole line from what was received to the answers; false when none is whole yet.
  bool takeLine(std::vector<std::string>& answers);

  pid_t pid_ = -1;
  int socket_ = -1;
  std::string received_;  // read but not yet split into lines
  int status_ = 0;
  bool reaped_ = false;
  bool hung_ = false;
};

}  // namespace vendil

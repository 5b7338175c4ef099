#pragma once
// Runs a built program as a user would, from a shell, and collects its streams and exit code.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFile.h"

namespace testsupport {

struct ProgramOutcome {
  int code = -1;
  std::string out;
  std::string errors;
};

// The arguments are passed to the shell in single quotes, so none may hold one. The program runs in
// workingDirectory when one is given. Its streams go to files named after the current test.
inline ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& workingDirectory = "") {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests' names hold slashes
  const TempFile out("program-" + name + ".out");
  const TempFile errors("program-" + name + ".err");
  std::string commandLine = workingDirectory.empty() ? "" : "cd '" + workingDirectory + "' && ";
  commandLine += "'" + program + "'";
  for (const std::string& argument : arguments) {
    commandLine += " '" + argument + "'";
  }
  commandLine += " >'" + out.path() + "' 2>'" + errors.path() + "'";
  const int status = std::system(commandLine.c_str());
  ProgramOutcome outcome;
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = out.read();
  outcome.errors = errors.read();
  return outcome;
}

}  // namespace testsupport

#pragma once
// Runs a built program as a user would, from a shell, and collects its streams and exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

struct ProgramOutcome {
  int code = -1;
  std::string out;
  std::string errors;
};

inline std::string fileContents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The arguments are passed to the shell in single quotes, so none may hold one. The program runs in
// workingDirectory when one is given. Its streams go to files named after the current test.
inline ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& workingDirectory = "") {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests' names hold slashes
  const std::string base = testing::TempDir() + "program-" + std::to_string(::getpid()) + "-" + name;
  std::string commandLine = workingDirectory.empty() ? "" : "cd '" + workingDirectory + "' && ";
  commandLine += "'" + program + "'";
  for (const std::string& argument : arguments) {
    commandLine += " '" + argument + "'";
  }
  commandLine += " >'" + base + ".out' 2>'" + base + ".err'";
  const int status = std::system(commandLine.c_str());
  ProgramOutcome outcome;
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = fileContents(base + ".out");
  outcome.errors = fileContents(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return outcome;
}

}  // namespace testsupport

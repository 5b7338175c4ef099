// Every program answers --version with its name and the project's version, and nothing else.
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

void expectVersion(const std::string& program, const std::string& name) {
  const auto outcome = testsupport::runProgram(program, {"--version"});
  EXPECT_EQ(outcome.code, 0) << name;
  EXPECT_EQ(outcome.out, name + " " TAVREL_VERSION "\n");
  EXPECT_EQ(outcome.errors, "") << name;
}

TEST(Programs, AnswerVersion) {
  expectVersion(VENDIL_RUNNER, "vendil");
  expectVersion(TAVREL_COMPOSE, "tavrel-compose");
#ifdef TAVREL_DESKTOP
  // Answered before the toolkit starts: no display is needed.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  expectVersion(TAVREL_DESKTOP, "tavrel");
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
#endif
}

}  // namespace

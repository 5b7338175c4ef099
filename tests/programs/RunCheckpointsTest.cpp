#include "programs/RunCheckpoints.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <sstream>

#include <vendil/framework/State.h>

namespace vendil {
namespace {

extern "C" void hostsOwnHandler(int) {}

sighandler_t actionOf(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

// A host that embeds the runner keeps its own signal handling: the checkpoints catch SIGINT and
// SIGTERM while they are attached, then give back what was there, not the system's default.
TEST(RunCheckpoints, GiveBackTheSignalActionsTheyFound) {
  struct sigaction own {};
  own.sa_handler = hostsOwnHandler;
  sigemptyset(&own.sa_mask);
  struct sigaction savedInterrupt {};
  struct sigaction savedTerminate {};
  sigaction(SIGINT, &own, &savedInterrupt);
  sigaction(SIGTERM, &own, &savedTerminate);
  {
    const StateP state = State::create();
    std::ostringstream errors;
    RunCheckpoints checkpoints("unused.xml", 0, "");
    checkpoints.attach(*state, errors);
    checkpoints.attach(*state, errors);
    EXPECT_NE(actionOf(SIGINT), hostsOwnHandler);
    EXPECT_NE(actionOf(SIGTERM), hostsOwnHandler);
  }
  EXPECT_EQ(actionOf(SIGINT), hostsOwnHandler);
  EXPECT_EQ(actionOf(SIGTERM), hostsOwnHandler);
  sigaction(SIGINT, &savedInterrupt, nullptr);
  sigaction(SIGTERM, &savedTerminate, nullptr);
}

}  // namespace
}  // namespace vendil

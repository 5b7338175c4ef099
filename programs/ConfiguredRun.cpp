#include "programs/ConfiguredRun.h"

#include <memory>

#include <vendil/framework/State.h>
#include "problems/ProblemEval.h"

namespace vendil {

bool runConfiguration(const std::string& program, const std::string& configPath) {
  auto state = std::make_shared<State>();
  state->useEvaluator(std::make_shared<ProblemEval>());
  // The context reads the configuration's path from argument 1, as from a program's own arguments.
  const char* const argv[] = {program.c_str(), configPath.c_str(), nullptr};
  const bool initialized = state->initialize(2, argv);
  // run reports a failed initialisation itself.
  const bool ran = state->run();
  return initialized && ran;
}

}  // namespace vendil

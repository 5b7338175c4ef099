#pragma once
// Shared pieces of the genotype tests: a context whose trace goes where the test says, and a
// random-number source that answers from a script and records every range asked for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include "support/ScriptedRandomizer.h"

namespace genotype_test {

using ScriptedDraws = testsupport::ScriptedRandomizer;

using Range = std::pair<std::int32_t, std::int32_t>;

// A context with its trace redirected (null suppresses it).
inline vendil::StateP makeState(std::ostream* trace = nullptr) {
  auto state = std::make_shared<vendil::State>();
  state->useTrace(trace);
  return state;
}

// Installs a scripted source in the context and returns it for inspection.
inline std::shared_ptr<ScriptedDraws> script(const vendil::StateP& state, std::vector<std::int32_t> answers) {
  auto draws = std::make_shared<ScriptedDraws>(std::move(answers));
  state->useRandomizer(draws);
  return draws;
}

}  // namespace genotype_test

#pragma once
// One-line fixtures around a context: a context with its trace where the test says, a scripted random
// source installed in it, an operator bound to it, and registry values declared as a host declares them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

#include "support/ScriptedRandomizer.h"

namespace testsupport {

using Range = std::pair<std::int32_t, std::int32_t>;

// A context with its trace redirected (null suppresses it).
inline vendil::StateP makeState(std::ostream* trace = nullptr) {
  auto state = std::make_shared<vendil::State>();
  state->useTrace(trace);
  return state;
}

// Gives the context a simple generator starting from the state as it is (0 included), so that its
// raw draws are known.
inline std::shared_ptr<vendil::SimpleRandomizer> seedSimple(const vendil::StateP& state, std::uint32_t seed) {
  auto random = std::make_shared<vendil::SimpleRandomizer>(1);
  random->seed(seed);
  state->useRandomizer(random);
  return random;
}

// A scripted source answering integer draws and unit draws from their own lists.
inline std::shared_ptr<ScriptedRandomizer> scripted(std::vector<std::int32_t> integers,
                                                    std::vector<double> units = {}) {
  return std::make_shared<ScriptedRandomizer>(std::move(integers), std::move(units));
}

// Installs a scripted source in the context and returns it for inspection.
inline std::shared_ptr<ScriptedRandomizer> script(const vendil::StateP& state,
                                                  std::vector<std::int32_t> integers,
                                                  std::vector<double> units = {}) {
  auto draws = scripted(std::move(integers), std::move(units));
  state->useRandomizer(draws);
  return draws;
}

// An operator bound to the context, as its manager binds it.
template <typename Op>
Op bound(const vendil::StateP& state) {
  Op op;
  op.state = state.get();
  return op;
}

// The same for an operator a genotype hands out.
template <typename OpP>
OpP bound(OpP op, const vendil::StateP& state) {
  op->state = state.get();
  return op;
}

inline void declareUnsigned(const vendil::StateP& state, const std::string& key, std::uint32_t value) {
  state->registry()->declare(key, value);
}

inline void declareDouble(const vendil::StateP& state, const std::string& key, double value) {
  state->registry()->declare(key, value);
}

// The lines of a captured trace, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace testsupport

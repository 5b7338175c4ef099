#pragma once
// One seeded run of the test genotype, from the context's making to its best number: what a plug-in
// built on the library offers its host, and what the same code gives linked in directly.
#include <cstdint>

#include <vendil/population/HallOfFame.h>

#include "support/Host.h"

namespace testsupport {

inline int seededCounterRunBest(std::uint32_t seed) {
  Host host(6, 4);
  host.state->registry()->declare("randomizer.seed", seed);
  if (!host.initialize() || !host.state->run()) {
    return -1;
  }
  return counterOf(host.state->hallOfFame()->members().front());
}

}  // namespace testsupport

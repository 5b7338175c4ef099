// The memory a population will take, what the process may use, and initialize's refusal when the
// first exceeds the second.
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include <vendil/framework/MemoryBudget.h>
#include "support/Host.h"
#include "support/Sanitizers.h"

namespace vendil {
namespace {

constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

TEST(MemoryBudget, PopulationBytesCountTheHallOfFameAndSaturate) {
  struct Case {
    std::uint64_t demes, size, bytes, expected;
  };
  // The hall of fame adds one individual in all, not one per deme: (3 * 10 + 1) * 100 = 3100. In
  // the fourth case that extra one would wrap the count to 0. In the last the count just fits, 2 *
  // (most / 2) + 1 = most, and only the multiplication by bytes overflows.
  const Case cases[] = {
      {1, 10, 100, 1100}, {3, 10, 100, 3100},     {4294967295, 4294967295, 1000, most},
      {1, most, 1, most}, {2, most / 2, 2, most},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(populationBytes(c.demes, c.size, c.bytes), c.expected) << c.demes << " x " << c.size;
  }
}

// Lowers the process's address-space limit to what it uses now plus room.
void limitAddressSpace(std::uint64_t room) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  // The first field of statm is the size of the whole address space in pages, turned into bytes
  // below at 4096 a page.
  statm >> pages;
  // The hard limit drops with the soft one, which an ordinary process cannot undo, so the tests
  // call this only in the child process of EXPECT_EXIT.
  const rlimit limit{pages * 4096 + room, pages * 4096 + room};
  setrlimit(RLIMIT_AS, &limit);
}

TEST(MemoryBudget, TheAddressSpaceLimitBoundsWhatMayBeUsed) {
  EXPECT_GT(usableMemory(), std::uint64_t{1} << 20);
  if (testsupport::addressSanitizer) {
    GTEST_SKIP() << "the sanitizer's allocator cannot work under an address-space limit";
  }
  EXPECT_EXIT(
      {
        limitAddressSpace(std::uint64_t{64} << 20);
        std::exit(usableMemory() <= (std::uint64_t{64} << 20) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MemoryBudget, InitializeRefusesAPopulationBeyondTheLimit) {
  testsupport::Host fits(1000);
  EXPECT_TRUE(fits.initialize());
  if (testsupport::addressSanitizer) {
    GTEST_SKIP() << "the sanitizer's allocator cannot work under an address-space limit";
  }
  // The host is built before the limit drops, so that initialize alone has to meet it; exit code 0
  // means that it refused.
  EXPECT_EXIT(
      {
        testsupport::Host host(1000000);
        limitAddressSpace(std::uint64_t{64} << 20);
        std::exit(host.initialize() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0),
      "Error: population.size 1000000 needs about [0-9]+ MiB of memory, more than the [0-9]+ MiB this "
      "process may use");
}

}  // namespace
}  // namespace vendil

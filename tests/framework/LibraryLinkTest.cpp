// The library links into a shared object (it is position-independent, with no thread-local state
// of its own): a plug-in loaded at run time gives what the same code gives linked in directly.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "support/SeededCounterRun.h"

namespace {

TEST(LibraryLink, APlugInOnTheLibraryRunsAsTheLibraryLinkedIn) {
  void* plugin = dlopen(VENDIL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  using SeededRunBest = int (*)(unsigned);
  const auto run = reinterpret_cast<SeededRunBest>(dlsym(plugin, "seededRunBest"));
  ASSERT_NE(run, nullptr) << dlerror();
  for (const unsigned seed : {11u, 12u}) {
    const int best = run(seed);
    EXPECT_GE(best, 0);
    EXPECT_EQ(best, testsupport::seededCounterRunBest(seed)) << "seed " << seed;
  }
  dlclose(plugin);
}

}  // namespace

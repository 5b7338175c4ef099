// A plug-in built on the library: a seeded run behind a C function, as a module of another
// language would offer it.
#include "support/SeededCounterRun.h"

extern "C" int seededRunBest(unsigned seed) { return testsupport::seededCounterRunBest(seed); }

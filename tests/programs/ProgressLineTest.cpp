#include "programs/ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vendil {
namespace {

GenerationReport reportAt(std::uint32_t generation, std::uint64_t evaluations, double seconds) {
  GenerationReport report;
  report.generation = generation;
  report.evaluations = evaluations;
  report.seconds = seconds;
  return report;
}

// What cannot be known yet is left out; the nearer limit gives the time left.
TEST(ProgressLine, ShowsWhatIsKnown) {
  struct Case {
    GenerationReport report;
    ProgressLimits limits;
    const char* text;
  };
  const Case cases[] = {
      {reportAt(0, 40, 0.0), {100, std::nullopt}, "generation 0 of 100, best 2.5"},
      {reportAt(10, 1040, 2.0),
       {100, std::nullopt},
       "generation 10 of 100, best 2.5, 520 evaluations/s, 0:18 left"},
      {reportAt(10, 1040, 2.0), {100, 61.0}, "generation 10 of 100, best 2.5, 520 evaluations/s, 0:18 left"},
      {reportAt(10, 1040, 2.0),
       {1000, 61.0},
       "generation 10 of 1000, best 2.5, 520 evaluations/s, 0:59 left"},
      {reportAt(10, 1040, 2.0),
       {std::nullopt, 200.0},
       "generation 10, best 2.5, 520 evaluations/s, 3:18 left"},
      {reportAt(10, 1040, 2.0), {}, "generation 10, best 2.5, 520 evaluations/s"},
      {reportAt(120, 1040, 2.0),
       {100, std::nullopt},
       "generation 120 of 100, best 2.5, 520 evaluations/s, 0:00 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(progressText(c.report, 2.5, c.limits), c.text);
  }
}

TEST(ProgressLine, RewritesTheLineInPlace) {
  std::ostringstream terminal;
  showProgress(terminal, "generation 1");
  showProgress(terminal, "generation 2");
  EXPECT_EQ(terminal.str(), "\rgeneration 1\x1b[K\rgeneration 2\x1b[K");
}

// Draws come at most every interval of the run's seconds; the last one kept is drawn at the end, and
// what the run prints meanwhile starts on a wiped line.
TEST(ProgressLine, DrawsAtMostEveryIntervalWipesItselfForOtherTextAndEndsComplete) {
  std::ostringstream terminal;
  std::ostringstream out;
  ProgressLine line(terminal);
  {
    const ProgressWiper wiper(out, line);
    line.show(0.0, "g0");
    line.show(0.01, "g1");
    line.show(ProgressLine::interval + 0.01, "g2");
    line.show(ProgressLine::interval + 0.02, "g3");
    out << "Run stopped\n";
    line.show(ProgressLine::interval + 0.03, "g4");
    line.finish();
  }
  out << "after";
  EXPECT_EQ(terminal.str(), "\rg0\x1b[K\rg2\x1b[K\r\x1b[K\rg4\x1b[K\n");
  EXPECT_EQ(out.str(), "Run stopped\nafter");
}

}  // namespace
}  // namespace vendil

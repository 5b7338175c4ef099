#pragma once
// One line on a terminal that shows where a run stands, rewritten after every generation.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendil/framework/GenerationReport.h>

namespace vendil {

struct ProgressLimits {
  std::optional<std::uint32_t> generations;  // the generation count that ends the run, when one does
  std::optional<double> seconds;             // the wall time that ends the run, when one does
};

// "generation 12 of 100, best 57, 5341 evaluations/s, 0:03 left": the count, the best fitness, the
// evaluation rate so far and the time left by the nearer of the limits at the rate so far; parts
// that cannot be known yet are left out.
std::string progressText(const GenerationReport& report, double best, const ProgressLimits& limits);

// Rewrites the line in place: carriage return, the text, then erase to the end of the line.
void showProgress(std::ostream& terminal, const std::string& text);

}  // namespace vendil

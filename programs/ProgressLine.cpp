#include "programs/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include <vendil/framework/Format.h>

namespace vendil {
namespace {

std::string minutesAndSeconds(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", whole / 60, whole % 60);
  return buffer;
}

std::optional<double> secondsLeft(const GenerationReport& report, const ProgressLimits& limits) {
  std::optional<double> left;
  if (limits.generations && report.generation > 0) {
    const double perGeneration = report.seconds / report.generation;
    const double remaining =
        *limits.generations > report.generation ? *limits.generations - report.generation : 0;
    left = perGeneration * remaining;
  }
  if (limits.seconds) {
    const double byTime = *limits.seconds - report.seconds;
    left = left ? std::min(*left, byTime) : byTime;
  }
  return left;
}

}  // namespace

std::string progressText(const GenerationReport& report, double best, const ProgressLimits& limits) {
  std::string text = "generation " + std::to_string(report.generation);
  if (limits.generations) {
    text += " of " + std::to_string(*limits.generations);
  }
  text += ", best " + formatNumber(best);
  if (report.seconds > 0.0) {
    const auto rate = static_cast<long long>(static_cast<double>(report.evaluations) / report.seconds);
    text += ", " + std::to_string(rate) + " evaluations/s";
  }
  if (const auto left = secondsLeft(report, limits)) {
    text += ", " + minutesAndSeconds(*left) + " left";
  }
  return text;
}

void showProgress(std::ostream& terminal, const std::string& text) {
  terminal << '\r' << text << "\x1b[K" << std::flush;
}

}  // namespace vendil

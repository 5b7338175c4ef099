/*
 * Builds the progress text from a generation report and keeps it on one terminal line.
 * ProgressLine limits how often the line is drawn and remembers whether it is visible;
 * ProgressWiper puts itself in place of another stream's buffer and calls wipe before passing text
 * on.
 */
#include "programs/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include <vendil/framework/Format.h>

namespace vendil {
namespace {

std::string minutesAndSeconds(double seconds) {
  // Rounds up and never goes below zero: 64.2 becomes 65 and prints as "1:05", a negative time as
  // "0:00".
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", whole / 60, whole % 60);
  return buffer;
}

// After 20 of 100 generations in 10 seconds, each took 0.5, so 40 are left; a time limit of 30
// leaves 20, and the smaller wins. Without a usable limit the result is empty.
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

void ProgressLine::show(double seconds, const std::string& text) {
  // After a drawing at 1.00, a call at 1.05 is only kept, replacing any text kept before, and one
  // at 1.12 draws. A time that runs backwards draws at once.
  if (drawnAt_ && seconds - *drawnAt_ < interval && seconds >= *drawnAt_) {
    pending_ = text;
    return;
  }
  showProgress(terminal_, text);
  drawnAt_ = seconds;
  pending_.clear();
  visible_ = true;
}

void ProgressLine::wipe() {
  if (visible_) {
    terminal_ << "\r\x1b[K" << std::flush;
    visible_ = false;
  }
}

void ProgressLine::finish() {
  if (!pending_.empty()) {
    showProgress(terminal_, pending_);
    pending_.clear();
    visible_ = true;
  }
  if (visible_) {
    terminal_ << std::endl;
    visible_ = false;
  }
}

ProgressWiper::ProgressWiper(std::ostream& stream, ProgressLine& line)
    : stream_(stream), target_(stream.rdbuf(this)), line_(line) {}

ProgressWiper::~ProgressWiper() { stream_.rdbuf(target_); }

// No put area is set, so single characters arrive here and nothing is held back. An eof carries no
// character and is answered with success.
int ProgressWiper::overflow(int character) {
  line_.wipe();
  return character == traits_type::eof() ? traits_type::not_eof(character)
                                         : target_->sputc(static_cast<char>(character));
}

std::streamsize ProgressWiper::xsputn(const char* text, std::streamsize count) {
  line_.wipe();
  return target_->sputn(text, count);
}

int ProgressWiper::sync() { return target_->pubsync(); }

}  // namespace vendil

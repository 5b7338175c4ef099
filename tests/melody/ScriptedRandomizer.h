#pragma once
// A random-number source that answers from a script and records every range asked for, so a test
// sees the exact order of draws.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Randomizer.h"

class ScriptedRandomizer : public vendil::Randomizer {
 public:
  explicit ScriptedRandomizer(std::vector<std::int32_t> answers) : answers_(std::move(answers)) {}

  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override {
    ranges.emplace_back(low, high);
    if (next_ >= answers_.size()) {
      ADD_FAILURE() << "more draws than scripted";
      return low;
    }
    return answers_[next_++];
  }
  double drawUnit() override {
    ADD_FAILURE() << "unexpected unit draw";
    return 0.0;
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;

 private:
  std::vector<std::int32_t> answers_;
  std::size_t next_ = 0;
};

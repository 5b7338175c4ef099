#pragma once
// A random source that returns the draws a test scripts, in order, and logs every request, so that
// the order of draws of any component can be checked exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Randomizer.h>

namespace testsupport {

class ScriptedRandomizer : public vendil::Randomizer {
 public:
  explicit ScriptedRandomizer(std::vector<std::int32_t> integers, std::vector<double> units = {})
      : integers_(integers.begin(), integers.end()), units_(units.begin(), units.end()) {}

  std::int32_t drawInteger(std::int32_t low, std::int32_t high) override {
    ranges.emplace_back(low, high);
    calls.push_back("int " + std::to_string(low) + " " + std::to_string(high));
    if (integers_.empty()) {
      ADD_FAILURE() << "integer draw beyond the script";
      return low;
    }
    const std::int32_t draw = integers_.front();
    integers_.pop_front();
    return draw;
  }

  double drawUnit() override {
    calls.push_back("unit");
    if (units_.empty()) {
      ADD_FAILURE() << "unit draw beyond the script";
      return 1.0;
    }
    const double draw = units_.front();
    units_.pop_front();
    return draw;
  }

  bool exhausted() const { return integers_.empty() && units_.empty(); }

  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // the integer draws' ranges
  std::vector<std::string> calls;                             // "int LOW HIGH" or "unit", in order

 private:
  std::deque<std::int32_t> integers_;
  std::deque<double> units_;
};

}  // namespace testsupport

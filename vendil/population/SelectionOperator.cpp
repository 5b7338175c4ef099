#include <vendil/population/SelectionOperator.h>

#include <algorithm>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace vendil {

namespace {

// Among equally good individuals the last one wins, since only a strictly better current stays.
std::size_t bestPosition(const std::vector<IndividualP>& pool) {
  std::size_t current = 0;
  for (std::size_t i = 1; i < pool.size(); ++i) {
    if (!pool[current]->fitness->outranks(pool[i]->fitness)) {
      current = i;
    }
  }
  return current;
}

// Among equally bad individuals the first one wins.
std::size_t worstPosition(const std::vector<IndividualP>& pool) {
  std::size_t current = 0;
  for (std::size_t i = 1; i < pool.size(); ++i) {
    if (pool[current]->fitness->outranks(pool[i]->fitness)) {
      current = i;
    }
  }
  return current;
}

}  // namespace

bool SelRandomOp::initialize(const StateP& context) {
  state = context.get();
  // Kept for the run: a source installed in the context later is not noticed.
  randomizer = context->randomizer();
  return true;
}

IndividualP SelRandomOp::select(const std::vector<IndividualP>& pool) {
  if (pool.empty()) {
    return nullptr;
  }
  const std::int32_t last = static_cast<std::int32_t>(pool.size()) - 1;
  return pool[static_cast<std::size_t>(randomizer->drawInteger(0, last))];
}

bool SelBestOp::initialize(const StateP& context) {
  state = context.get();
  return true;
}

IndividualP SelBestOp::select(const std::vector<IndividualP>& pool) {
  return pool.empty() ? nullptr : pool[bestPosition(pool)];
}

bool SelWorstOp::initialize(const StateP& context) {
  state = context.get();
  return true;
}

IndividualP SelWorstOp::select(const std::vector<IndividualP>& pool) {
  return pool.empty() ? nullptr : pool[worstPosition(pool)];
}

bool SelFitnessProportionalOp::initialize(const StateP& context) {
  state = context.get();
  selectionPressure = 2.0;
  return true;
}

IndividualP SelFitnessProportionalOp::select(const std::vector<IndividualP>& pool) {
  if (pool.empty()) {
    return nullptr;
  }
  buildWheel(pool);
  return pool[spin()];
}

bool SelFitnessProportionalOp::setSelectionPressure(double pressure) {
  if (!(pressure > 1.0)) {
    return false;
  }
  selectionPressure = pressure;
  return true;
}

std::vector<IndividualP> SelFitnessProportionalOp::selectSeveral(const std::vector<IndividualP>& pool,
                                                                 std::uint32_t count) {
  std::vector<IndividualP> chosen;
  selectSeveral(pool, count, chosen);
  return chosen;
}

void SelFitnessProportionalOp::selectSeveral(const std::vector<IndividualP>& pool, std::uint32_t count,
                                             std::vector<IndividualP>& chosen) {
  chosen.clear();
  if (pool.empty()) {
    return;
  }
  buildWheel(pool);
  chosen.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    chosen.push_back(pool[spin()]);
  }
}

// Weights run linearly by value from 1 for the worst to selectionPressure for the best; best and
// worst are found through outranks, so a minimised fitness gets its largest weight at its smallest value.
void SelFitnessProportionalOp::buildWheel(const std::vector<IndividualP>& pool) {
  const double best = pool[bestPosition(pool)]->fitness->value;
  const double worst = pool[worstPosition(pool)]->fitness->value;
  allEqual_ = best - worst == 0.0;
  cumulative_.clear();
  ascending_ = true;
  double total = 0.0;
  for (const IndividualP& individual : pool) {
    const double previous = total;
    total += (individual->fitness->value - worst) * (selectionPressure - 1.0) / (best - worst) + 1.0;
    ascending_ = ascending_ && !(total < previous);
    cumulative_.push_back(total);
  }
}

// The scan stops at the first k with !(r > c(k)). While the sums never fall, "r > c(k)" holds for a
// run of positions from 0 and for none after it: a value that is not a number stays so in every
// later sum and compares false, like the draw r if it is one. A binary search for the end of that
// run then gives the scan's answer exactly. A sum can only fall when a weight is negative (a fitness
// whose outranks does not order its values); the scan itself is kept for such a wheel.
std::size_t SelFitnessProportionalOp::spin() const {
  // The source is asked for at every spin, so a source installed meanwhile is used at once.
  const double r = state->randomizer()->drawUnit() * cumulative_.back();
  // Equal values leave the weights undefined; the draw is still made, and position 0 is chosen.
  if (allEqual_) {
    return 0;
  }
  // The last position ends the scan whatever its sum, which keeps odd values (infinite, not a
  // number) from running it off the end.
  const auto last = cumulative_.end() - 1;
  if (ascending_) {
    return static_cast<std::size_t>(std::lower_bound(cumulative_.begin(), last, r) - cumulative_.begin());
  }
  auto k = cumulative_.begin();
  while (k != last && r > *k) {
    ++k;
  }
  return static_cast<std::size_t>(k - cumulative_.begin());
}

}  // namespace vendil

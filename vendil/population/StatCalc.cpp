#include <vendil/population/StatCalc.h>

#include <cmath>
#include <ostream>

#include <vendil/framework/Format.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

namespace {

void report(std::ostream* trace, const char* label, double figure) {
  if (trace) {
    *trace << label << formatNumber(figure) << std::endl;
  }
}

}  // namespace

// Every operate describes the population as it is now: each individual counts once, whatever the
// number of its genotypes, all demes together form one list, and one line of each figure is
// written. The histories keep one entry per call.
bool StatCalc::operate(const StateP& state) {
  values_.clear();
  for (const DemeP& deme : *state->population()) {
    for (const IndividualP& individual : *deme) {
      values_.push_back(individual->fitness->value);
    }
  }
  if (values_.empty()) {
    return true;
  }

  double largest = values_[0];
  double smallest = values_[0];
  double sum = 0.0;
  for (double value : values_) {
    if (value > largest) largest = value;
    if (value < smallest) smallest = value;
    sum += value;
  }
  const double count = static_cast<double>(values_.size());
  const double mean = sum / count;
  double squares = 0.0;
  for (double value : values_) {
    squares += (value - mean) * (value - mean);
  }
  // The sample deviation: a single value divides 0 by 0 and gives not-a-number.
  const double deviation = std::sqrt(squares / (count - 1.0));

  maxHistory_.push_back(largest);
  minHistory_.push_back(smallest);
  meanHistory_.push_back(mean);
  deviationHistory_.push_back(deviation);
  report(state->trace(), "Maksimalna vrijednost fitness funkcije: ", largest);
  report(state->trace(), "Minimalna vrijednost fitness funkcije: ", smallest);
  report(state->trace(), "Srednja vrijednost: ", mean);
  report(state->trace(), "Iznos standardne devijacije: ", deviation);
  return true;
}

}  // namespace vendil

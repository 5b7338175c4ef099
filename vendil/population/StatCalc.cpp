#include <vendil/population/StatCalc.h>

#include <cmath>
#include <ostream>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

void report(std::ostream* stream, const char* label, double figure) {
  if (stream) {
    *stream << label << formatNumber(figure) << '\n';
  }
}

struct Spread {
  double largest;
  double smallest;
  double mean;
  double deviation;
};

// The figures of a list that holds at least one value.
Spread spreadOf(const std::vector<double>& values) {
  Spread spread{values[0], values[0], 0.0, 0.0};
  double sum = 0.0;
  for (double value : values) {
    if (value > spread.largest) spread.largest = value;
    if (value < spread.smallest) spread.smallest = value;
    sum += value;
  }
  const double count = static_cast<double>(values.size());
  spread.mean = sum / count;
  double squares = 0.0;
  for (double value : values) {
    squares += (value - spread.mean) * (value - spread.mean);
  }
  // The sample deviation: a single value divides 0 by 0 and gives not-a-number.
  spread.deviation = std::sqrt(squares / (count - 1.0));
  return spread;
}

// The history's element names, in the order they are written.
constexpr const char* historyNames[] = {"Max", "Min", "Mean", "Deviation"};

std::string exactList(const std::vector<double>& values) {
  std::string text;
  for (double value : values) {
    text += (text.empty() ? "" : " ") + formatExact(value);
  }
  return text;
}

bool readList(const XmlElement& element, const char* name, std::vector<double>& values) {
  if (!hasName(element, name)) {
    return false;
  }
  values.clear();
  for (std::string_view word : wordsOf(textOf(element))) {
    double value = 0.0;
    if (!readNumber(word, value)) {
      return false;
    }
    values.push_back(value);
  }
  return true;
}

}  // namespace

// Every operate describes the population as it is now: each individual counts once, whatever the
// number of its genotypes, all demes together form one list, and one line of each figure is
// written. The histories keep one entry per call.
bool StatCalc::operate(const StateP& state) {
  describeValues(state, valuesOf(*state->population()));
  return true;
}

std::vector<double> StatCalc::valuesOf(const Population& population) {
  std::vector<double> values;
  for (const DemeP& deme : population) {
    for (const IndividualP& individual : *deme) {
      values.push_back(individual->fitness->value);
    }
  }
  return values;
}

void StatCalc::describeValues(const StateP& state, std::vector<double> values) {
  values_ = std::move(values);
  if (values_.empty()) {
    return;
  }

  const Spread spread = spreadOf(values_);
  maxHistory_.push_back(spread.largest);
  minHistory_.push_back(spread.smallest);
  meanHistory_.push_back(spread.mean);
  deviationHistory_.push_back(spread.deviation);
  report(state->report(), "Maksimalna vrijednost fitness funkcije: ", spread.largest);
  report(state->report(), "Minimalna vrijednost fitness funkcije: ", spread.smallest);
  report(state->report(), "Srednja vrijednost: ", spread.mean);
  report(state->report(), "Iznos standardne devijacije: ", spread.deviation);
}

DemeStatistics StatCalc::describe(const Deme& deme) {
  DemeStatistics figures;
  figures.size = deme.size();
  if (deme.size() == 0) {
    return figures;
  }
  std::vector<double> values;
  values.reserve(deme.size());
  const FitnessP* best = &deme[0]->fitness;
  const FitnessP* worst = best;
  for (const IndividualP& individual : deme) {
    const FitnessP& fitness = individual->fitness;
    values.push_back(fitness->value);
    if (fitness->outranks(*best)) best = &fitness;
    if ((*worst)->outranks(fitness)) worst = &fitness;
  }
  const Spread spread = spreadOf(values);
  figures.best = (*best)->value;
  figures.worst = (*worst)->value;
  figures.mean = spread.mean;
  figures.deviation = spread.deviation;
  return figures;
}

void StatCalc::writeHistory(XmlElement& element) const {
  element = XmlElement::createTopElement("StatCalc");
  const std::vector<double>* histories[] = {&maxHistory_, &minHistory_, &meanHistory_, &deviationHistory_};
  for (std::size_t i = 0; i < 4; ++i) {
    XmlElement history = XmlElement::createTopElement(historyNames[i]);
    history.addText(exactList(*histories[i]).c_str());
    element.addChild(history);
  }
}

bool StatCalc::readHistory(const XmlElement& element) {
  if (!hasName(element, "StatCalc") || element.childCount() != 4) {
    return false;
  }
  std::vector<double> read[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!readList(element.childAt(static_cast<int>(i)), historyNames[i], read[i]) ||
        read[i].size() != read[0].size()) {
      return false;
    }
  }
  maxHistory_ = std::move(read[0]);
  minHistory_ = std::move(read[1]);
  meanHistory_ = std::move(read[2]);
  deviationHistory_ = std::move(read[3]);
  return true;
}

}  // namespace vendil

/*
 * Turns the fitness of a population or a single deme into summary figures. operate looks at the
 * first individual to choose between one value and several objectives; either path appends to the
 * four histories and then writes to the report stream if there is one. describe returns the
 * figures of one deme and leaves the histories alone. writeHistory and readHistory carry the
 * histories through XML, and rely on the four lists growing in step, one entry in each per
 * recorded call.
 */
#include <vendil/population/StatCalc.h>

#include <cmath>
#include <ostream>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Pareto.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// A null stream means that no report is wanted, and the figure is dropped.
void report(std::ostream* stream, const char* label, double figure) {
  if (stream) {
    *stream << label << formatNumber(figure) << '\n';
  }
}

// Largest and smallest go by number alone; which of them is the better one is for the callers to
// settle.
struct Spread {
  double largest;
  double smallest;
  double mean;
  double deviation;
};

// The figures of a list that holds at least one value.
Spread spreadOf(const std::vector<double>& values) {
  // Starting from the first value is why the list must not be empty; both extremes then come from
  // the list itself.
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
    // A second pass is needed because the mean must be known first. For 2, 4, 6 the mean is 4, the
    // squares add up to 8 and the deviation is the root of 8 / 2, which is 2.
    squares += (value - spread.mean) * (value - spread.mean);
  }
  // The sample deviation: a single value divides 0 by 0 and gives not-a-number.
  spread.deviation = std::sqrt(squares / (count - 1.0));
  return spread;
}

// Maps the extremes to best and worst by the goal: 1 and 5 give best 5 when maximised, best 1 when
// minimised.
ObjectiveStatistics objectiveSpread(const std::vector<double>& values, FitnessMulti::Goal goal) {
  const Spread spread = spreadOf(values);
  const bool maximised = goal == FitnessMulti::Goal::Maximise;
  return {maximised ? spread.largest : spread.smallest, maximised ? spread.smallest : spread.largest, spread.mean,
          spread.deviation};
}

// One entry per objective over a list of scores that holds at least one.
std::vector<ObjectiveStatistics> objectiveSpreads(const std::vector<const FitnessMulti*>& scores) {
  std::vector<ObjectiveStatistics> spreads;
  std::vector<double> values(scores.size());
  for (std::size_t m = 0; m < scores.front()->objectives.size(); ++m) {
    for (std::size_t k = 0; k < scores.size(); ++k) {
      // The buffer is overwritten in full for each objective. The first score sets the number of
      // objectives and their goals, so the others must have as many.
      values[k] = scores[k]->objectives[m];
    }
    spreads.push_back(objectiveSpread(values, scores.front()->goals[m]));
  }
  return spreads;
}

// Not-a-number tells "no reference to measure against" apart from a measured volume of 0.
double hypervolumeOrNan(const std::vector<const FitnessMulti*>& scores, const std::vector<double>& reference) {
  return reference.empty() ? std::nan("") : hypervolumeOf(scores, reference);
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

// A word that is no number ends the reading with values partly filled, so callers should use the
// list only after true.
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
  if (holdsObjectives(*state->population())) {
    describeObjectives(state);
    return true;
  }
  describeValues(state, valuesOf(*state->population()));
  return true;
}

// One individual answers for everybody, so kinds of fitness must not be mixed: scoresOf gives null
// for the odd ones, and the objective figures read through those pointers. The tests for emptiness
// come first because front() needs an element.
bool StatCalc::holdsObjectives(const Population& population) {
  return !population.empty() && !population.front()->empty() &&
         dynamic_cast<const FitnessMulti*>(population.front()->front()->fitness.get()) != nullptr;
}

// The histories keep the first objective's figures, so that a checkpoint holds them as for one value.
void StatCalc::describeObjectives(const StateP& state) {
  std::vector<IndividualP> everyone;
  for (const DemeP& deme : *state->population()) {
    everyone.insert(everyone.end(), deme->begin(), deme->end());
  }
  // holdsObjectives has already found an individual, so spreadOf gets at least one value.
  values_ = valuesOf(*state->population());
  const Spread first = spreadOf(values_);
  maxHistory_.push_back(first.largest);
  minHistory_.push_back(first.smallest);
  meanHistory_.push_back(first.mean);
  deviationHistory_.push_back(first.deviation);
  std::ostream* stream = state->report();
  // The histories are extended before this point, so they grow even when nothing is reported.
  if (!stream) {
    return;
  }
  const std::vector<ObjectiveStatistics> spreads = objectiveSpreads(scoresOf(everyone));
  for (std::size_t m = 0; m < spreads.size(); ++m) {
    *stream << "Objective " << m + 1 << ": best " << formatNumber(spreads[m].best) << ", worst "
            << formatNumber(spreads[m].worst) << ", mean " << formatNumber(spreads[m].mean) << ", deviation "
            << formatNumber(spreads[m].deviation) << '\n';
  }
  // The front comes from the hall of fame and is not sorted out of the present population, unlike
  // the one in describe.
  const std::vector<IndividualP>& front = state->hallOfFame()->members();
  *stream << "Front: " << front.size() << " individuals";
  if (!reference.empty()) {
    *stream << ", hypervolume " << formatNumber(hypervolumeOf(scoresOf(front), reference));
  }
  *stream << '\n';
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
  // An empty population adds no entry to the histories and prints nothing; spreadOf could not
  // handle it.
  if (values_.empty()) {
    return;
  }

  const Spread spread = spreadOf(values_);
  maxHistory_.push_back(spread.largest);
  minHistory_.push_back(spread.smallest);
  meanHistory_.push_back(spread.mean);
  deviationHistory_.push_back(spread.deviation);
  // The labels are Croatian for the largest and smallest fitness value, the mean and the standard
  // deviation.
  report(state->report(), "Maksimalna vrijednost fitness funkcije: ", spread.largest);
  report(state->report(), "Minimalna vrijednost fitness funkcije: ", spread.smallest);
  report(state->report(), "Srednja vrijednost: ", spread.mean);
  report(state->report(), "Iznos standardne devijacije: ", spread.deviation);
}

DemeStatistics StatCalc::describe(const Deme& deme, const std::vector<double>& reference) {
  DemeStatistics figures;
  figures.size = deme.size();
  // An empty deme returns with only its size filled in, since everything below reads the first
  // individual.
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
    // Best and worst are found through outranks, not by size, so where smaller is better 3 is best
    // and 7 worst. Only a strict win replaces the holder, which leaves the first among equals.
    if (fitness->outranks(*best)) best = &fitness;
    if ((*worst)->outranks(fitness)) worst = &fitness;
  }
  const Spread spread = spreadOf(values);
  figures.best = (*best)->value;
  figures.worst = (*worst)->value;
  figures.mean = spread.mean;
  figures.deviation = spread.deviation;
  if (dynamic_cast<const FitnessMulti*>(deme[0]->fitness.get()) != nullptr) {
    const std::vector<const FitnessMulti*> scores = scoresOf(deme);
    figures.objectives = objectiveSpreads(scores);
    std::vector<const FitnessMulti*> front;
    const std::vector<Front> fronts = nonDominatedFronts(scores);
    // The front's positions are turned into score pointers for the hypervolume, and the objectives
    // are copied into the result.
    for (std::size_t k : fronts.front()) {
      front.push_back(scores[k]);
      figures.front.push_back(scores[k]->objectives);
    }
    figures.hypervolume = hypervolumeOrNan(front, reference);
  }
  return figures;
}

void StatCalc::writeHistory(XmlElement& element) const {
  element = XmlElement::createTopElement("StatCalc");
  // The order must match historyNames here and the assignments at the end of readHistory, or
  // figures would change places on reading back.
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
  // Everything is read into local lists first, so a refused element leaves the present histories
  // untouched.
  std::vector<double> read[4];
  for (std::size_t i = 0; i < 4; ++i) {
    // readList runs before the sizes are compared. Lengths of 3, 3, 2, 3 are refused at the third
    // list, which keeps the histories in step.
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

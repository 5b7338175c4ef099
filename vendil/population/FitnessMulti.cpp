/*
 * Scores an individual on several objectives and orders such scores by dominance, which leaves
 * many pairs unordered. Comparison turns each objective into a value to be minimised, so one loop
 * serves both goals. In XML the objectives and their goals are two parallel lists of words, and
 * reading rebuilds the score through the constructor once both lists have been checked against
 * each other.
 */
#include <vendil/population/FitnessMulti.h>

#include <memory>
#include <string>
#include <utility>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

constexpr const char* elementName = "FitnessMulti";
constexpr const char* minimiseWord = "min";
constexpr const char* maximiseWord = "max";

}  // namespace

FitnessMulti::FitnessMulti(std::vector<double> values, std::vector<Goal> directions)
    : objectives(std::move(values)), goals(std::move(directions)) {
  // Kept for users of the single value; dominates works from the objectives and never looks at it.
  value = objectives.empty() ? 0.0 : objectives.front();
}

bool FitnessMulti::outranks(const FitnessP& other) const {
  // The cast gives null for a score of another class, which is then never outranked.
  const auto* multi = dynamic_cast<const FitnessMulti*>(other.get());
  return multi != nullptr && dominates(*multi);
}

bool FitnessMulti::dominates(const FitnessMulti& other) const {
  // Feasibility is settled before the sizes are compared, so when a constraint is broken the
  // objectives play no part.
  if (isConstrained(other)) {
    return beatsByFeasibility(other);
  }
  if (objectives.size() != other.objectives.size()) {
    return false;
  }
  // Starts false so that equal vectors don't dominate each other. With minimised values (1, 3)
  // against (2, 3) the first objective sets it and the second ties, giving true; (1, 4) against
  // (2, 3) fails at the second objective, and the reverse fails at the first.
  bool better = false;
  for (std::size_t i = 0; i < objectives.size(); ++i) {
    const double own = minimised(i);
    const double theirs = other.minimised(i);
    // A not-a-number objective is neither better nor at least as good: nothing dominates by it.
    if (!(own <= theirs)) {
      return false;
    }
    better = better || own < theirs;
  }
  return better;
}

double FitnessMulti::minimised(std::size_t objective) const {
  // Indexes both vectors unchecked, so there must be a goal for every objective.
  return goals[objective] == Goal::Maximise ? -objectives[objective] : objectives[objective];
}

std::vector<double> FitnessMulti::minimisedObjectives() const {
  std::vector<double> values(objectives.size());
  for (std::size_t i = 0; i < objectives.size(); ++i) {
    values[i] = minimised(i);
  }
  return values;
}

FitnessP FitnessMulti::copy() const { return std::make_shared<FitnessMulti>(*this); }

void FitnessMulti::write(XmlElement& element) const { writeObjectives(element, false); }

void FitnessMulti::writeExact(XmlElement& element) const { writeObjectives(element, true); }

void FitnessMulti::writeObjectives(XmlElement& element, bool exact) const {
  element = XmlElement::createTopElement(elementName);
  std::string values;
  std::string directions;
  for (std::size_t i = 0; i < objectives.size(); ++i) {
    // No separator before the first word: objectives 1 and 2 become "1 2", with goals such as "min
    // max".
    const char* separator = i == 0 ? "" : " ";
    values += separator + (exact ? formatExact(objectives[i]) : formatNumber(objectives[i]));
    directions += separator;
    directions += goals[i] == Goal::Maximise ? maximiseWord : minimiseWord;
  }
  element.addAttribute("objectives", values.c_str());
  element.addAttribute("goals", directions.c_str());
  writeViolation(element, exact);
}

bool FitnessMulti::read(const XmlElement& element) {
  const char* valuesText = element.attributeValue("objectives");
  const char* goalsText = element.attributeValue("goals");
  if (!hasName(element, elementName) || valuesText == nullptr || goalsText == nullptr) {
    return false;
  }
  std::vector<double> values;
  for (std::string_view word : wordsOf(valuesText)) {
    double number = 0.0;
    if (!readNumber(word, number)) {
      return false;
    }
    values.push_back(number);
  }
  std::vector<Goal> directions;
  for (std::string_view word : wordsOf(goalsText)) {
    if (word != minimiseWord && word != maximiseWord) {
      return false;
    }
    directions.push_back(word == maximiseWord ? Goal::Maximise : Goal::Minimise);
  }
  double broken = 0.0;
  if (values.empty() || values.size() != directions.size() || !readViolation(element, broken)) {
    return false;
  }
  *this = FitnessMulti(std::move(values), std::move(directions));
  // Set after the assignment above, which replaces the whole object and so resets the violation to
  // 0 and valid to true.
  violation = broken;
  return true;
}

}  // namespace vendil

/*
 * Compares scores that hold one number and carries them to and from XML. The maximising and
 * minimising classes differ only in the direction of their comparison, the sign of their rank key
 * and their element name; the shared value helpers do the rest. readFitness goes the other way,
 * from an element's name to an object of the matching class, which then reads itself. A constraint
 * violation takes part in each of these steps: it overrides the value in comparisons, withholds
 * the rank key and travels as an optional attribute.
 */
#include <vendil/population/Fitness.h>

#include <memory>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

constexpr const char* violationAttribute = "violation";

}  // namespace

void Fitness::writeValue(XmlElement& element, const char* name, bool exact) const {
  element = XmlElement::createTopElement(name);
  element.addAttribute("value", (exact ? formatExact(value) : formatNumber(value)).c_str());
  writeViolation(element, exact);
}

bool Fitness::readValue(const XmlElement& element, const char* name) {
  const char* text = element.attributeValue("value");
  double read = 0.0;
  double broken = 0.0;
  // Both numbers are parsed into locals and every check comes before the first assignment, so a
  // failed read leaves the score as it was.
  if (!hasName(element, name) || text == nullptr || !readNumber(text, read) || !readViolation(element, broken)) {
    return false;
  }
  value = read;
  violation = broken;
  valid = true;
  return true;
}

void Fitness::writeViolation(XmlElement& element, bool exact) const {
  // A zero violation is left out, and readViolation turns the missing attribute back into 0.
  if (violation != 0.0) {
    element.addAttribute(violationAttribute, (exact ? formatExact(violation) : formatNumber(violation)).c_str());
  }
}

bool Fitness::readViolation(const XmlElement& element, double& amount) {
  const char* text = element.attributeValue(violationAttribute);
  amount = 0.0;
  return text == nullptr || readNumber(text, amount);
}

bool Fitness::rankKey(double&) const { return false; }

void Fitness::write(XmlElement&) const {}

void Fitness::writeExact(XmlElement&) const {}

bool Fitness::read(const XmlElement&) { return false; }

// A comparison with a not-a-number value is false either way, which is the rule we want. An
// unconstrained run never has a violation, so its comparisons are the plain ones.
bool FitnessMax::outranks(const FitnessP& other) const {
  // With violations 0 and 2 the first score wins whatever the values are; with 2 and 2 neither
  // outranks the other.
  return isConstrained(*other) ? beatsByFeasibility(*other) : value > other->value;
}

// Not-a-number stays not-a-number, so the key compares false either way, as outranks does.
bool FitnessMax::rankKey(double& key) const {
  // The key carries the value alone and can't express feasibility, so a caller that gets false
  // here has to fall back on outranks.
  if (violation > 0.0) {
    return false;
  }
  key = value;
  return true;
}

FitnessP FitnessMax::copy() const { return std::make_shared<FitnessMax>(*this); }

void FitnessMax::write(XmlElement& element) const { writeValue(element, "FitnessMax", false); }

void FitnessMax::writeExact(XmlElement& element) const { writeValue(element, "FitnessMax", true); }

bool FitnessMax::read(const XmlElement& element) { return readValue(element, "FitnessMax"); }

bool FitnessMin::outranks(const FitnessP& other) const {
  return isConstrained(*other) ? beatsByFeasibility(*other) : value < other->value;
}

// Negated, so that the smaller value has the greater key; negation is exact.
bool FitnessMin::rankKey(double& key) const {
  if (violation > 0.0) {
    return false;
  }
  // Values 2 and 5 give keys -2 and -5, so the score of 2 ranks higher.
  key = -value;
  return true;
}

FitnessP FitnessMin::copy() const { return std::make_shared<FitnessMin>(*this); }

void FitnessMin::write(XmlElement& element) const { writeValue(element, "FitnessMin", false); }

void FitnessMin::writeExact(XmlElement& element) const { writeValue(element, "FitnessMin", true); }

bool FitnessMin::read(const XmlElement& element) { return readValue(element, "FitnessMin"); }

FitnessP readFitness(const XmlElement& element) {
  FitnessP fitness;
  if (hasName(element, "FitnessMax")) {
    fitness = std::make_shared<FitnessMax>();
  } else if (hasName(element, "FitnessMin")) {
    fitness = std::make_shared<FitnessMin>();
  } else if (hasName(element, "FitnessMulti")) {
    fitness = std::make_shared<FitnessMulti>();
  }
  // An unknown name leaves the pointer empty, and a failed read drops the new object, so the
  // caller sees null in both cases.
  return fitness && fitness->read(element) ? fitness : nullptr;
}

}  // namespace vendil

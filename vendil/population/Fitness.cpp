#include <vendil/population/Fitness.h>

#include <memory>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

void writeValue(XmlElement& element, const char* name, const std::string& value) {
  element = XmlElement::createTopElement(name);
  element.addAttribute("value", value.c_str());
}

bool readValue(const XmlElement& element, const char* name, Fitness& fitness) {
  const char* text = element.attributeValue("value");
  if (!hasName(element, name) || text == nullptr || !readNumber(text, fitness.value)) {
    return false;
  }
  fitness.valid = true;
  return true;
}

}  // namespace

void Fitness::write(XmlElement&) const {}

void Fitness::writeExact(XmlElement&) const {}

bool Fitness::read(const XmlElement&) { return false; }

// A comparison with a not-a-number value is false either way, which is the rule we want.
bool FitnessMax::outranks(const FitnessP& other) const { return value > other->value; }

FitnessP FitnessMax::copy() const { return std::make_shared<FitnessMax>(*this); }

void FitnessMax::write(XmlElement& element) const { writeValue(element, "FitnessMax", formatNumber(value)); }

void FitnessMax::writeExact(XmlElement& element) const {
  writeValue(element, "FitnessMax", formatExact(value));
}

bool FitnessMax::read(const XmlElement& element) { return readValue(element, "FitnessMax", *this); }

bool FitnessMin::outranks(const FitnessP& other) const { return value < other->value; }

FitnessP FitnessMin::copy() const { return std::make_shared<FitnessMin>(*this); }

void FitnessMin::write(XmlElement& element) const { writeValue(element, "FitnessMin", formatNumber(value)); }

void FitnessMin::writeExact(XmlElement& element) const {
  writeValue(element, "FitnessMin", formatExact(value));
}

bool FitnessMin::read(const XmlElement& element) { return readValue(element, "FitnessMin", *this); }

FitnessP readFitness(const XmlElement& element) {
  FitnessP fitness;
  if (hasName(element, "FitnessMax")) {
    fitness = std::make_shared<FitnessMax>();
  } else if (hasName(element, "FitnessMin")) {
    fitness = std::make_shared<FitnessMin>();
  }
  return fitness && fitness->read(element) ? fitness : nullptr;
}

}  // namespace vendil

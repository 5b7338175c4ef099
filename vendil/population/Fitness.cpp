#include <vendil/population/Fitness.h>

#include <memory>

#include <vendil/framework/Format.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

void writeValue(XmlElement& element, const char* name, double value) {
  element = XmlElement::createTopElement(name);
  element.addAttribute("value", formatNumber(value).c_str());
}

}  // namespace

void Fitness::write(XmlElement&) const {}

// A comparison with a not-a-number value is false either way, which is the rule we want.
bool FitnessMax::outranks(const FitnessP& other) const { return value > other->value; }

FitnessP FitnessMax::copy() const { return std::make_shared<FitnessMax>(*this); }

void FitnessMax::write(XmlElement& element) const { writeValue(element, "FitnessMax", value); }

bool FitnessMin::outranks(const FitnessP& other) const { return value < other->value; }

FitnessP FitnessMin::copy() const { return std::make_shared<FitnessMin>(*this); }

void FitnessMin::write(XmlElement& element) const { writeValue(element, "FitnessMin", value); }

}  // namespace vendil

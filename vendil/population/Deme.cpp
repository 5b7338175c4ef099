/*
 * Fills a deme with new individuals, puts single ones in place and writes the whole list as XML,
 * with both ways of placing an individual setting its index to its position.
 */
#include <vendil/population/Deme.h>

#include <memory>
#include <string>
#include <utility>

#include <vendil/population/Individual.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

// Expects an empty deme: push_back appends, so earlier entries would shift positions away from p.
bool Deme::initialize(const StateP& state) {
  reserve(nominalSize);
  for (std::uint32_t p = 0; p < nominalSize; ++p) {
    push_back(std::make_shared<Individual>());
    back()->index = p;
    back()->initialize(state);
  }
  return true;
}

bool Deme::replace(std::uint32_t position, IndividualP individual) {
  individual->index = position;
  (*this)[position] = std::move(individual);
  return true;
}

void Deme::write(XmlElement& element) const {
  element = XmlElement::createTopElement("Deme");
  element.addAttribute("size", std::to_string(nominalSize).c_str());
  for (const IndividualP& individual : *this) {
    XmlElement child;
    individual->write(child);
    element.addChild(child);
  }
}

}  // namespace vendil

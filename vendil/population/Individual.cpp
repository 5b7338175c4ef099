#include <vendil/population/Individual.h>

#include <memory>
#include <string>

#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

bool Individual::initialize(const StateP& state) {
  const std::vector<GenotypeP>& inUse = state->genotypes();
  reserve(inUse.size());
  for (std::uint32_t i = 0; i < inUse.size(); ++i) {
    push_back(inUse[i]->copy());
    back()->genotypeIndex = i;
  }
  // All copies exist before the first draws, so the draw order is by genotype index alone.
  for (const GenotypeP& genotype : *this) {
    genotype->initialize(state);
  }
  return true;
}

IndividualP Individual::clone() const {
  auto twin = std::make_shared<Individual>();
  // An individual not yet evaluated has no fitness to copy; its clone is not evaluated either.
  if (fitness) {
    twin->fitness = fitness->copy();
  }
  twin->reserve(size());
  for (const GenotypeP& genotype : *this) {
    twin->push_back(genotype->copy());
  }
  return twin;
}

void Individual::write(XmlElement& element) const {
  element = XmlElement::createTopElement("Individual");
  element.addAttribute("size", std::to_string(size()).c_str());
  if (fitness) {
    XmlElement score;
    fitness->write(score);
    element.addChild(score);
  }
  for (const GenotypeP& genotype : *this) {
    XmlElement part;
    genotype->write(part);
    // A genotype kind that writes nothing leaves the handle empty; there is nothing to add then.
    if (!part.isEmpty()) {
      element.addChild(part);
    }
  }
}

}  // namespace vendil

#include <vendil/population/Individual.h>

#include <memory>
#include <string>
#include <utility>

#include <vendil/framework/ReadBack.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// The individual's element, with its fitness and genotypes written by the given members.
void writeParts(const Individual& individual, XmlElement& element,
                void (Fitness::*writeFitness)(XmlElement&) const,
                void (Genotype::*writeGenotype)(XmlElement&) const) {
  element = XmlElement::createTopElement("Individual");
  element.addAttribute("size", std::to_string(individual.size()).c_str());
  if (individual.fitness) {
    XmlElement score;
    (individual.fitness.get()->*writeFitness)(score);
    element.addChild(score);
  }
  for (const GenotypeP& genotype : individual) {
    XmlElement part;
    (genotype.get()->*writeGenotype)(part);
    // A genotype kind that writes nothing leaves the handle empty; there is nothing to add then.
    if (!part.isEmpty()) {
      element.addChild(part);
    }
  }
}

}  // namespace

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
  writeParts(*this, element, &Fitness::write, &Genotype::write);
}

void Individual::writeExact(XmlElement& element) const {
  writeParts(*this, element, &Fitness::writeExact, &Genotype::writeExact);
}

bool Individual::read(const XmlElement& element) {
  std::uint64_t count = 0;
  if (!hasName(element, "Individual") || !readCount(element, "size", count) || count != size()) {
    return false;
  }
  int position = 0;
  // The fitness comes first, when the individual had one.
  FitnessP score = readFitness(element.childAt(0));
  if (score) {
    position = 1;
  }
  if (element.childCount() - position != static_cast<int>(size())) {
    return false;
  }
  std::vector<GenotypeP> genotypes;
  genotypes.reserve(size());
  for (const GenotypeP& genotype : *this) {
    GenotypeP copy = genotype->copy();
    if (!copy->read(element.childAt(position++))) {
      return false;
    }
    genotypes.push_back(std::move(copy));
  }
  assign(genotypes.begin(), genotypes.end());
  fitness = std::move(score);
  return true;
}

}  // namespace vendil

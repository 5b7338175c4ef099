#include <vendil/population/Population.h>

#include <ostream>
#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// Selection and the hall of fame read the first individual of a deme, so a count of 0 is refused.
bool readCount(Registry& registry, const char* key, std::uint32_t& count, std::ostream& errors) {
  count = registry.get<std::uint32_t>(key);
  if (count == 0) {
    errors << "Error: " << key << " must be at least 1, not 0" << std::endl;
    registry.markRefused(key);
    return false;
  }
  return true;
}

}  // namespace

void Population::declareParameters(const StateP& state) {
  state->registry()->declare("population.size", std::uint32_t(10));
  state->registry()->declare("population.demes", std::uint32_t(1));
}

bool Population::initialize(const StateP& state) {
  Registry& registry = *state->registry();
  if (!readCount(registry, "population.size", demeSize, state->errors()) ||
      !readCount(registry, "population.demes", demeCount, state->errors())) {
    return false;
  }
  reserve(demeCount);
  for (std::uint32_t d = 0; d < demeCount; ++d) {
    push_back(std::make_shared<Deme>());
    back()->nominalSize = demeSize;
    back()->initialize(state);
  }
  return true;
}

void Population::write(XmlElement& element) const {
  element = XmlElement::createTopElement("Population");
  // Only the first deme is written, and the size says so.
  element.addAttribute("size", "1");
  if (!empty()) {
    XmlElement deme;
    front()->write(deme);
    element.addChild(deme);
  }
}

}  // namespace vendil

/*
 * Copies the best individuals of each deme over the worst of the next, with the demes arranged in
 * a ring. initialize reads and checks the settings, isDue picks the generations and migrate does
 * one exchange. An exchange has two phases: all emigrants are cloned first, then each deme takes
 * in its neighbour's. When several islands run, the ring passes through all of them: the last
 * deme's emigrants leave as XML text, and those received from the previous island take their place
 * in the list.
 */
#include <vendil/population/Migration.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <numeric>
#include <stdexcept>

#include <vendil/framework/IslandLink.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

constexpr const char* ring = "ring";

// Positions of the deme from best to worst, or from worst to best; equals keep their order, so
// the choice is repeatable.
std::vector<std::size_t> ranking(const Deme& deme, bool worstFirst) {
  std::vector<std::size_t> order(deme.size());
  // Positions are sorted instead of the individuals, so the deme itself stays in order.
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Worst first swaps the operands and does not negate the result: a negated test would put
    // equals before each other, which stable_sort does not allow.
    return worstFirst ? deme[b]->fitness->outranks(deme[a]->fitness)
                      : deme[a]->fitness->outranks(deme[b]->fitness);
  });
  return order;
}

std::string migrantsText(const std::vector<IndividualP>& migrants) {
  XmlElement element = XmlElement::createTopElement("Migrants");
  for (const IndividualP& migrant : migrants) {
    XmlElement child;
    // The exact form keeps numbers in full, so a score arrives with the value it had when it left.
    migrant->writeExact(child);
    element.addChild(child);
  }
  return element.toText(false, singleByteXmlOptions);
}

// Each migrant is read by a copy of an individual of this run, which carries the genotypes' own
// parameters.
std::vector<IndividualP> readMigrants(const std::string& text, const Individual& model) {
  const XmlElement element = parseText(text.c_str(), singleByteXmlOptions, "Migrants", nullptr);
  std::vector<IndividualP> migrants;
  for (int i = 0; i < element.childCount(); ++i) {
    IndividualP migrant = model.clone();
    if (!migrant->read(element.childAt(i))) {
      // One misfit abandons the whole batch, before any deme has been changed.
      throw std::runtime_error("a migrant from the previous island does not fit this run");
    }
    migrants.push_back(std::move(migrant));
  }
  return migrants;
}

}  // namespace

void Migration::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare("migration.interval", std::uint32_t(0));
  registry.declare("migration.size", std::uint32_t(1));
  registry.declare("migration.topology", std::string(ring));
}

bool Migration::initialize(const StateP& state) {
  const Registry& registry = *state->registry();
  interval = registry.get<std::uint32_t>("migration.interval");
  size = registry.get<std::uint32_t>("migration.size");
  // Interval 0 switches migration off, so the remaining settings are not checked.
  if (interval == 0) {
    return true;
  }
  const std::string& topology = registry.get<std::string>("migration.topology");
  if (topology != ring) {
    state->errors() << "Error: unknown migration.topology \"" << topology << "\" (known: ring)" << std::endl;
    state->registry()->markRefused("migration.topology");
    return false;
  }
  const std::uint32_t demeSize = state->population()->demeSize;
  // The upper limit is the configured deme size; emigrantsOf and settle also stop at the deme's
  // actual size.
  if (size == 0 || size > demeSize) {
    state->errors() << "Error: migration.size must be from 1 to population.size (" << demeSize << "), not " << size
              << std::endl;
    state->registry()->markRefused("migration.size");
    return false;
  }
  return true;
}

// Testing the interval first avoids a remainder by zero. An interval of 5 is due at 5 and 10, and
// also at generation 0.
bool Migration::isDue(std::uint32_t generation) const { return interval > 0 && generation % interval == 0; }

void Migration::migrate(State& state) {
  Population& population = *state.population();
  // Every deme chooses its emigrants before any deme receives.
  std::vector<std::vector<IndividualP>> emigrants;
  for (const DemeP& deme : population) {
    emigrants.push_back(emigrantsOf(*deme));
  }
  const IslandLinkP& islands = state.islands();
  // Only the last deme's group crosses between islands. Its slot is overwritten with the arrivals,
  // so the loop below hands them to the first deme without a special case. An island with a single
  // deme takes part too.
  if (islands && islands->count() > 1) {
    emigrants.back() = passToNextIsland(state, emigrants.back());
  } else if (population.size() == 1) {
    // A single deme of a single island would only receive copies of itself.
    return;
  }
  // Deme d receives what deme d - 1 sent; the first deme what came round the ring.
  for (std::size_t d = 0; d < population.size(); ++d) {
    // With three demes, deme 0 takes from (0 + 3 - 1) % 3 = 2 and deme 1 from 0. Adding the size
    // first keeps the unsigned subtraction from wrapping at d = 0.
    settle(*population[d], emigrants[(d + population.size() - 1) % population.size()]);
  }
}

std::vector<IndividualP> Migration::emigrantsOf(const Deme& deme) const {
  const std::vector<std::size_t> order = ranking(deme, false);
  std::vector<IndividualP> chosen;
  for (std::size_t k = 0; k < size && k < order.size(); ++k) {
    // Cloned because the original stays in its deme, and replace will set the index of the object
    // it places.
    chosen.push_back(deme[order[k]]->clone());
  }
  return chosen;
}

void Migration::settle(Deme& deme, const std::vector<IndividualP>& arrivals) const {
  // Ranked once, before any replacement, so the positions are distinct and no arrival overwrites
  // another: the first takes the worst place, the second the next worst.
  const std::vector<std::size_t> order = ranking(deme, true);
  for (std::size_t k = 0; k < arrivals.size() && k < order.size(); ++k) {
    deme.replace(static_cast<std::uint32_t>(order[k]), arrivals[k]);
  }
}

std::vector<IndividualP> Migration::passToNextIsland(State& state,
                                                     const std::vector<IndividualP>& emigrants) const {
  const std::string received = state.islands()->passAlongRing(migrantsText(emigrants));
  // The first individual of the first deme serves as the model, so that deme must not be empty.
  return readMigrants(received, *state.population()->front()->front());
}

}  // namespace vendil

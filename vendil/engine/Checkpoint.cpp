/*
 * Turns a run standing between two generations into one XML document, and brings it back in
 * stages. Writing puts five children under the top element in a fixed order, and the restoring
 * calls fetch them by that position, so both sides must change together. Reading a file comes
 * first, as it fills the members that the later calls use. The registry values go back before the
 * run's components are initialised, the rest afterwards, because individuals are read into ones
 * that already exist. A refusal travels up as false, with one line of reason.
 */
#include <vendil/engine/Checkpoint.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <vendil/framework/Format.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Deme.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>

namespace vendil {
namespace {

constexpr const char* topName = "VendilCheckpoint";
// Compared as text for an exact match when a checkpoint is read, so changing it makes every file
// written before unreadable.
constexpr const char* formatVersion = "1";

// Only assigned keys are saved; one left at its declared default has no entry, and restoring does
// not touch it.
XmlElement registryElement(const Registry& registry) {
  XmlElement element = XmlElement::createTopElement("Registry");
  for (const std::string& key : registry.keys()) {
    if (registry.isAssigned(key)) {
      XmlElement entry = XmlElement::createTopElement("Entry");
      entry.addAttribute("key", key.c_str());
      entry.addText(registry.valueText(key).c_str());
      element.addChild(entry);
    }
  }
  return element;
}

XmlElement populationElement(const Population& population) {
  XmlElement element = XmlElement::createTopElement("Population");
  element.addAttribute("size", std::to_string(population.size()).c_str());
  for (const DemeP& deme : population) {
    XmlElement demeElement = XmlElement::createTopElement("Deme");
    demeElement.addAttribute("size", std::to_string(deme->size()).c_str());
    for (const IndividualP& individual : *deme) {
      XmlElement child;
      individual->writeExact(child);
      demeElement.addChild(child);
    }
    element.addChild(demeElement);
  }
  return element;
}

// An empty text still gives an element, without content, so that the children after it keep their
// positions.
XmlElement textElement(const char* name, const std::string& text) {
  XmlElement element = XmlElement::createTopElement(name);
  if (!text.empty()) {
    element.addText(text.c_str());
  }
  return element;
}

// The result is false in every case, so that a caller can report and leave in one statement; a
// null reason is allowed and drops the text.
bool fail(std::string* reason, const std::string& why) {
  if (reason != nullptr) {
    *reason = why;
  }
  return false;
}

// Reads every individual in place: the freshly initialised ones carry the run's genotype parameters.
bool readPopulation(const XmlElement& element, Population& population) {
  std::uint64_t count = 0;
  // The recorded size and the real number of children must both match the initialised population:
  // with two demes, size="2" over a single Deme child is refused.
  if (!hasName(element, "Population") || !readCount(element, "size", count) || count != population.size() ||
      element.childCount() != static_cast<int>(population.size())) {
    return false;
  }
  for (std::size_t d = 0; d < population.size(); ++d) {
    const XmlElement demeElement = element.childAt(static_cast<int>(d));
    Deme& deme = *population[d];
    if (!hasName(demeElement, "Deme") || demeElement.childCount() != static_cast<int>(deme.size())) {
      return false;
    }
    for (std::size_t i = 0; i < deme.size(); ++i) {
      // A score is required as well, since a continued run does not evaluate its population before
      // the first generation. On false, the individuals read earlier keep their new contents, so
      // the population is then a mixture.
      if (!deme[i]->read(demeElement.childAt(static_cast<int>(i))) || !deme[i]->fitness) {
        return false;
      }
    }
  }
  return true;
}

// The name of a genotype whose kind cannot read back what it writes (a host's kind without read),
// which would make a checkpoint that no run can resume; empty when every one reads back.
std::string unreadableGenotype(const Population& population) {
  // The first individual of the first deme stands for the others. The trial read goes into a copy,
  // which leaves the live genotype as it was.
  for (const GenotypeP& genotype : *population.front()->front()) {
    XmlElement written;
    genotype->write(written);
    if (!genotype->copy()->read(written)) {
      return genotype->name;
    }
  }
  return "";
}

}  // namespace

bool Checkpoint::write(const State& state, const std::string& path, std::string* reason) {
  // Tried before the document is built, so a refusal here leaves a file already at the path
  // untouched.
  const std::string unreadable = unreadableGenotype(*state.population());
  if (!unreadable.empty()) {
    return fail(reason, "the genotype " + unreadable + " cannot be read back from a checkpoint");
  }
  XmlElement top = XmlElement::createTopElement(topName);
  top.addAttribute("version", formatVersion);
  top.addAttribute("generation", std::to_string(state.generation()).c_str());
  top.addAttribute("evaluations", std::to_string(state.evaluations()).c_str());
  top.addAttribute("seconds", formatExact(state.elapsedSeconds()).c_str());
  top.addAttribute("generator", state.randomizer()->stateText().c_str());
  const IslandLinkP& islands = state.islands();
  // Without these attributes, readIslands takes the file as coming from island 0 of 1.
  if (islands && islands->count() > 1) {
    top.addAttribute("island", std::to_string(islands->rank()).c_str());
    top.addAttribute("islands", std::to_string(islands->count()).c_str());
  }
  top.addChild(textElement("Configuration", state.configurationText()));
  top.addChild(registryElement(*state.registry()));
  top.addChild(populationElement(*state.population()));
  XmlElement hallOfFame;
  state.hallOfFame()->writeExact(hallOfFame);
  top.addChild(hallOfFame);
  XmlElement statistics;
  state.statistics()->writeHistory(statistics);
  top.addChild(statistics);
  if (top.writeFile(path.c_str(), singleByteXmlOptions, nullptr, true, reason) != XmlNoError) {
    return false;
  }
  return true;
}

bool Checkpoint::read(const std::string& path, std::string* reason) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return fail(reason, std::string("cannot open it: ") + std::strerror(errno));
  }
  std::ostringstream text;
  text << file.rdbuf();
  XmlParseReport report;
  // An empty file also ends up here: its text is empty, no top element is found, and the refusal
  // below follows.
  top_ = parseText(text.str().c_str(), singleByteXmlOptions, topName, &report);
  if (top_.isEmpty() || report.error != XmlNoError) {
    std::string why = "damaged or not a checkpoint";
    if (report.error != XmlNoError) {
      why += " (line " + std::to_string(report.line) + ", column " + std::to_string(report.column) + ": " +
             errorMessage(report.error) + ")";
    }
    return fail(reason, why);
  }
  const char* version = top_.attributeValue("version");
  std::uint64_t generation = 0;
  const char* generator = top_.attributeValue("generator");
  const char* seconds = top_.attributeValue("seconds");
  // The null tests stand before the uses they protect. The counts and seconds are read straight
  // into members, so a refused file may leave some of them changed. Requiring five children here
  // lets the restoring calls fetch each by its number.
  if (!hasName(top_, topName) || version == nullptr || std::strcmp(version, formatVersion) != 0 ||
      !readCount(top_, "generation", generation) || !readCount(top_, "evaluations", evaluations_) ||
      generator == nullptr || seconds == nullptr || !readNumber(seconds, seconds_) || !readIslands() ||
      generation > std::numeric_limits<std::uint32_t>::max() || top_.childCount() != 5 ||
      !hasName(top_.childAt(0), "Configuration")) {
    return fail(reason, "damaged or not a checkpoint (its frame is incomplete)");
  }
  // The range was checked above; unchecked, 4294967296 would turn into generation 0 here.
  generation_ = static_cast<std::uint32_t>(generation);
  generator_ = generator;
  configuration_ = std::string(textOf(top_.childAt(0)));
  return true;
}

bool Checkpoint::readIslands() {
  // A single run's checkpoint names no island.
  island_ = 0;
  // Set before the attributes are looked at, so that an object used for a second file does not
  // keep the first one's numbers.
  islands_ = 1;
  if (top_.attributeValue("islands") == nullptr && top_.attributeValue("island") == nullptr) {
    return true;
  }
  // Islands count from 0: of 4, the numbers 0 to 3 pass and 4 is refused, and a count of 0 refuses
  // every number.
  return readCount(top_, "island", island_) && readCount(top_, "islands", islands_) && island_ < islands_;
}

bool Checkpoint::restoreRegistry(Registry& registry, std::string* reason) const {
  const XmlElement values = top_.childAt(1);
  if (!hasName(values, "Registry")) {
    return fail(reason, "damaged: no registry values");
  }
  for (int i = 0; i < values.childCount(); ++i) {
    const XmlElement entry = values.childAt(i);
    const char* key = entry.attributeValue("key");
    // Entries are assigned one after another, so a failure leaves the earlier ones in the
    // registry.
    if (!hasName(entry, "Entry") || key == nullptr ||
        !registry.assignText(key, std::string(textOf(entry)).c_str())) {
      return fail(reason, std::string("damaged: the value of ") + (key != nullptr ? key : "an entry") +
                              " does not fit the configuration");
    }
  }
  return true;
}

bool Checkpoint::restoreRun(State& state, std::string* reason) const {
  if (!readPopulation(top_.childAt(2), *state.population())) {
    return fail(reason, "damaged: the population does not fit the configuration");
  }
  // An individual of the restored population is handed over as the pattern for the saved ones.
  if (!state.hallOfFame()->read(top_.childAt(3), *state.population()->front()->front())) {
    return fail(reason, "damaged: the hall of fame does not fit the configuration");
  }
  if (!state.statistics()->readHistory(top_.childAt(4))) {
    return fail(reason, "damaged: the statistics history cannot be read");
  }
  // Replaces the generator's position, whatever was drawn during initialisation, so the next draw
  // continues the saved sequence.
  if (!state.randomizer()->restoreState(generator_)) {
    return fail(reason, "damaged: the random generator's state does not fit the configuration");
  }
  // Comes last, so the counters move only once all four parts were accepted. Saved after
  // generation 40, the run's next one is 41.
  state.continueFrom(generation_, evaluations_, seconds_);
  return true;
}

}  // namespace vendil

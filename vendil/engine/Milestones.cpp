#include <vendil/engine/Milestones.h>

#include <filesystem>
#include <ostream>
#include <system_error>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

void Milestones::declareParameters(Registry& registry) {
  registry.declare("milestone.interval", std::uint32_t(0));
  registry.declare("milestone.filename", std::string("milestone.txt"));
}

bool Milestones::readSettings(const Registry& registry, const std::string& configurationPath,
                              std::ostream& errors) {
  interval_ = registry.get<std::uint32_t>("milestone.interval");
  fileName_ = registry.get<std::string>("milestone.filename");
  // The default name alone never switches milestones on: only a configuration file does.
  on_ = registry.isAssigned("milestone.filename");
  std::error_code unused;
  if (on_ && !configurationPath.empty() &&
      std::filesystem::equivalent(configurationPath, fileName_, unused)) {
    errors << "Error: milestone.filename \"" << fileName_ << "\" names the configuration file itself"
           << std::endl;
    return false;
  }
  return true;
}

void Milestones::write(const State& state, std::ostream& errors) {
  XmlElement top = XmlElement::createTopElement("Vendil");
  // Only a drawn seed is written: it is the one thing about such a run that nothing else records.
  if (drawnSeed_) {
    XmlElement seed = XmlElement::createTopElement("Seed");
    seed.addAttribute("value", std::to_string(*drawnSeed_).c_str());
    top.addChild(seed);
  }
  XmlElement hallOfFame;
  state.hallOfFame()->write(hallOfFame);
  top.addChild(hallOfFame);
  XmlElement population;
  state.population()->write(population);
  top.addChild(population);
  ++writes_;
  std::string reason;
  // A lost milestone is no reason to end a run; the file keeps the last one written whole. The
  // reason is told once, the count at the end of the run.
  if (top.writeFile(fileName_.c_str(), singleByteXmlOptions, nullptr, true, &reason) != XmlNoError &&
      failedWrites_++ == 0) {
    errors << "Warning: cannot write milestone file " << fileName_ << ": " << reason << std::endl;
  }
}

void Milestones::tellFailures(std::ostream& errors) const {
  if (failedWrites_ > 0) {
    errors << "Warning: " << failedWrites_ << " of " << writes_ << " milestone writes to " << fileName_
           << " failed" << std::endl;
  }
}

}  // namespace vendil

/*
 * Turns a host's settings into a prepared run context, lets the context run, and steps in after
 * each generation to stop or save. A new run hands the context its configuration, which may first
 * be built from keys sorted into Algorithm, Genotype and Registry sections; a resumed run takes
 * configuration, parameter values and population from a checkpoint. Observers are registered only
 * once preparation has succeeded. Several islands go through the same steps in the same order,
 * since they agree jointly on starting, stopping and saving.
 */
#include <vendil/engine/HostedRun.h>

#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <vendil/engine/Checkpoint.h>
#include <vendil/engine/IslandStart.h>
#include <vendil/engine/Kinds.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

constexpr const char* seedKey = "randomizer.seed";

XmlElement entryElement(const std::string& key, const std::string& value) {
  XmlElement entry = XmlElement::createTopElement("Entry");
  entry.addAttribute("key", key.c_str());
  entry.addText(value.c_str());
  return entry;
}

// The element of the genotype kind among those named so far, added when it is the kind's first key.
XmlElement genotypeElement(std::vector<std::pair<std::string, XmlElement>>& genotypes,
                           const std::string& kind) {
  // Callers add children to the returned element, so it has to share its node with the one kept in
  // the list; a detached copy would lose those entries.
  for (const auto& [named, element] : genotypes) {
    if (named == kind) {
      return element;
    }
  }
  genotypes.emplace_back(kind, XmlElement::createTopElement(kind.c_str()));
  return genotypes.back().second;
}

// A seed for a run given none: from the system's random source rather than the clock, whose second
// repeats across runs started together.
std::uint32_t freshSeed() {
  std::random_device device;
  std::uint32_t seed = 0;
  // 0 counts as "no seed given" in prepareNew, so a drawn 0 is discarded and drawn again.
  while (seed == 0) {
    seed = device();
  }
  return seed;
}

}  // namespace

std::string configurationText(const std::vector<ConfigurationEntry>& entries, const KindTables& kinds) {
  std::string algorithm;
  std::vector<std::pair<std::string, XmlElement>> genotypes;  // kind, its element, in order
  XmlElement registry = XmlElement::createTopElement("Registry");
  XmlElement algorithmElement;
  // The first choice creates the element that later keys fill. Naming the same algorithm again
  // changes nothing, so "Algorithm" with value NAME and a "NAME.part" key can stand together in
  // either order.
  const auto chooseAlgorithm = [&](const std::string& name, const std::string& key) {
    if (!kinds.algorithms.contains(name)) {
      throw std::invalid_argument("configuration key \"" + key + "\": \"" + name +
                                  "\" is no known algorithm");
    }
    if (!algorithm.empty() && algorithm != name) {
      throw std::invalid_argument("configuration key \"" + key + "\" chooses the algorithm " + name +
                                  ", but another key chose " + algorithm);
    }
    if (algorithm.empty()) {
      algorithm = name;
      algorithmElement = XmlElement::createTopElement(name.c_str());
    }
  };
  for (const auto& [key, value] : entries) {
    // Only the first dot splits: "KIND.a.b" gives the prefix "KIND" and the entry key "a.b".
    // Without a dot the prefix is the whole key, hence the npos tests below. A prefix known both
    // as an algorithm and as a genotype goes to the algorithm, which is tested first.
    const std::size_t dot = key.find('.');
    const std::string prefix = key.substr(0, dot);
    if (key == algorithmEntryKey) {
      chooseAlgorithm(value, key);
    } else if (key == genotypeEntryKey) {
      if (!kinds.genotypes.contains(value)) {
        throw std::invalid_argument("configuration key \"" + key + "\": \"" + value +
                                    "\" is no known genotype");
      }
      genotypeElement(genotypes, value);
    } else if (dot != std::string::npos && kinds.algorithms.contains(prefix)) {
      chooseAlgorithm(prefix, key);
      algorithmElement.addChild(entryElement(key.substr(dot + 1), value));
    } else if (dot != std::string::npos && kinds.genotypes.contains(prefix)) {
      genotypeElement(genotypes, prefix).addChild(entryElement(key.substr(dot + 1), value));
    } else {
      // An unknown prefix is no error here: "randomizer.seed" keeps its full name, prefix
      // included, as a registry key.
      registry.addChild(entryElement(key, value));
    }
  }
  XmlElement top = XmlElement::createTopElement("Vendil");
  // The sections are put together only after the last key, because keys of different sections may
  // be interleaved. Algorithm and Genotype are left out when no key named one; Registry is written
  // even when empty.
  if (!algorithm.empty()) {
    top.addChild(XmlElement::createTopElement("Algorithm")).addChild(algorithmElement);
  }
  if (!genotypes.empty()) {
    XmlElement section = top.addChild(XmlElement::createTopElement("Genotype"));
    for (auto& genotype : genotypes) {
      section.addChild(genotype.second);
    }
  }
  top.addChild(registry);
  return top.toText(true, singleByteXmlOptions);
}

HostedRun::HostedRun(EvaluateOpP evaluator) : evaluator_(std::move(evaluator)) {}

HostedRun::~HostedRun() = default;

void HostedRun::useConfigurationFile(std::string path) { configurationPath_ = std::move(path); }

void HostedRun::useConfigurationText(std::string text) { configurationText_ = std::move(text); }

void HostedRun::useCheckpoints(std::string path, std::uint32_t every) {
  checkpointPath_ = std::move(path);
  checkpointEvery_ = every;
}

void HostedRun::addGenerationObserver(GenerationObserver observer) {
  observers_.push_back(std::move(observer));
}

bool HostedRun::run(std::ostream& errors) {
  // stopAsked_ is not cleared here, so a request made before run still counts at the first call of
  // afterGeneration.
  state_ = State::create();
  state_->useErrors(errors);
  state_->useEvaluator(evaluator_);
  state_->useTrace(trace_);
  if (!prepare(errors)) {
    return false;
  }
  // Read after preparation, since the seed may have been drawn there or restored from the
  // checkpoint.
  usedSeed_ = state_->registry()->get<std::uint32_t>(seedKey);
  // Registration order matters: the figures are kept first, the host's observers follow, and
  // afterGeneration comes last, so that a stop requested by an observer takes effect in the same
  // generation.
  state_->addGenerationObserver([this](const GenerationReport& report) { history_.push_back(report); });
  for (const GenerationObserver& observer : observers_) {
    state_->addGenerationObserver(observer);
  }
  state_->addGenerationObserver(
      [this, &errors](const GenerationReport& report) { afterGeneration(report, errors); });
  return state_->run() && !checkpointFailed_;
}

// One island of several holds back what it says while it starts, as the runner's islands do, until
// every island has started or given up.
bool HostedRun::prepare(std::ostream& errors) {
  if (!islands_ || islands_->count() == 1) {
    return resumePath_.empty() ? prepareNew() : prepareResumed(errors);
  }
  state_->useIslands(islands_);
  // Drawn before the configuration is read, so it is only a reserve: prepareNew uses it when no
  // nonzero seed is given. A resumed run needs none.
  if (resumePath_.empty()) {
    islandSeed_ = islandZeroSeed(*islands_, freshSeed());
  }
  std::ostringstream said;
  state_->useErrors(said);
  IslandStart start;
  // A failure becomes code 1 instead of an early return, so that this island still reaches
  // agreeToStart, where the others learn of it.
  start.code = (resumePath_.empty() ? prepareNew() : prepareResumed(said)) ? 0 : 1;
  state_->useErrors(errors);
  if (island() > 0) {
    // The best of all islands and the statistics are island 0's to report.
    state_->useReport(nullptr);
  }
  start.generation = state_->generation();
  start.said = said.str();
  return agreeToStart(*islands_, start, !resumePath_.empty(), "", errors);
}

bool HostedRun::prepareNew() {
  // Keys, when there are any, replace a text given by useConfigurationText.
  state_->useConfigurationText(entries_.empty() ? configurationText_
                                                : configurationText(entries_, state_->kinds()));
  state_->afterConfiguration([this](Registry& registry) {
    // The host's seed goes in first, so the test below sees the final value: 7 is kept, while 0,
    // from the host or the configuration, leads to a draw.
    if (seed_) {
      registry.assign(seedKey, *seed_);
    }
    if (!registry.isAssigned(seedKey) || registry.get<std::uint32_t>(seedKey) == 0) {
      const std::uint32_t seed = islandSeed_ ? *islandSeed_ : freshSeed();
      registry.assign(seedKey, seed);
      state_->recordDrawnSeed(seed);
    }
    nameIslandMilestones(registry, island());
    return true;
  });
  return state_->initialize(configurationPath_);
}

// Prepared from the checkpoint's configuration and values without a trace (the run traced its
// beginning when it began), then given the checkpoint's population.
bool HostedRun::prepareResumed(std::ostream& errors) {
  Checkpoint checkpoint;
  std::string reason;
  const std::string path = islandFileName(resumePath_, island());
  // Reads reason when called, so each failing step only has to fill it in before refusing.
  const auto refuse = [&] {
    errors << "cannot resume from \"" << path << "\": " << reason << std::endl;
    return false;
  };
  if (!checkpoint.read(path, &reason)) {
    return refuse();
  }
  reason = checkpointShapeMismatch(checkpoint, island(), islands_ ? islands_->count() : 1);
  if (!reason.empty()) {
    return refuse();
  }
  state_->useTrace(nullptr);
  state_->useConfigurationText(checkpoint.configuration());
  state_->afterConfiguration(
      [&](Registry& registry) { return checkpoint.restoreRegistry(registry, &reason); });
  // reason was empty before this call, so text in it now comes from restoreRegistry. If it is
  // still empty, initialize failed for another cause and no checkpoint line is added.
  if (!state_->initialize()) {
    return reason.empty() ? false : refuse();
  }
  if (!checkpoint.restoreRun(*state_, &reason)) {
    return refuse();
  }
  state_->useTrace(trace_);
  return true;
}

void HostedRun::afterGeneration(const GenerationReport& report, std::ostream& errors) {
  // A run that ends after this generation anyway ends as usual, without a checkpoint to go on from.
  // Islands agree on both, so that they stop, and save, together.
  const bool ending = onAnyIsland(state_->stopRequested());
  const bool stopping = onAnyIsland(stopAsked_) && !ending;
  // Generation 0 is excluded because 0 is divisible by any interval. With an interval of 10,
  // generation 20 is due and 25 is not.
  const bool due =
      checkpointEvery_ != 0 && report.generation != 0 && report.generation % checkpointEvery_ == 0;
  if (stopping) {
    stoppedEarly_ = true;
    state_->requestStop();
  }
  // An early stop saves even off the interval, for instance at generation 25 with an interval of
  // 10, or at 0. A due save is skipped when the run is ending anyway.
  if (checkpointPath_.empty() || checkpointFailed_ || !(stopping || (due && !ending))) {
    return;
  }
  std::string reason;
  const std::string path = islandFileName(checkpointPath_, island());
  if (!Checkpoint::write(*state_, path, &reason)) {
    errors << "cannot write checkpoint \"" << path << "\": " << reason << std::endl;
    // Ends the run, bars further writes and makes run return false even if the context itself
    // finished well.
    checkpointFailed_ = true;
    stoppedEarly_ = true;
    state_->requestStop();
  }
}

// With several islands this is a joint call: each has to make it at the same point, whatever its
// own flag. A single run gets its flag back unchanged.
bool HostedRun::onAnyIsland(bool flag) {
  return islands_ && islands_->count() > 1 ? islands_->anyOf(flag) : flag;
}

std::size_t HostedRun::island() const { return islands_ && islands_->count() > 1 ? islands_->rank() : 0; }

}  // namespace vendil

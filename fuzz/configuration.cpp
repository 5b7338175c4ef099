// Feeds arbitrary bytes to a fresh context as its configuration file. Every input must end in a
// clean refusal or in a complete run: never a crash, a hang or a sanitizer report.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/FuzzInput.h"
#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/xml/xmlparser.h>

namespace {

// Scores any genotype kind with a raw draw, so that selection and the hall of fame have work.
class DrawnEval : public vendil::EvaluateOp {
 public:
  bool initialize(const vendil::StateP& state) override {
    random_ = state->randomizer();
    return true;
  }
  vendil::FitnessP evaluate(const vendil::IndividualP&) override {
    auto fitness = std::make_shared<vendil::FitnessMax>();
    fitness->value = random_->drawRaw();
    return fitness;
  }

 private:
  vendil::RandomizerP random_;
};

bool iequals(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

// A configuration may lawfully ask for a billion individuals or a milestone file anywhere on the
// disk; neither is a fault, but both would wreck a fuzz run. Such inputs are skipped: any entry
// whose text starts with a number beyond a few units, any milestone file name, and more than a few
// genotypes.
bool withinFuzzLimits(const vendil::XmlElement& top) {
  constexpr double largestNumber = 8.0;
  constexpr int mostGenotypes = 8;
  int genotypes = 0;
  std::vector<vendil::XmlElement> pending{top};
  while (!pending.empty()) {
    const vendil::XmlElement element = pending.back();
    pending.pop_back();
    const char* name = element.elementName();
    if (name != nullptr && iequals(name, "Genotype")) {
      genotypes += element.childCount();
    }
    if (name != nullptr && iequals(name, "Entry")) {
      const char* key = element.attributeValue("key");
      if (key != nullptr && std::string(key) == "milestone.filename") {
        return false;
      }
      const char* text = element.textAt(0);
      if (text != nullptr) {
        char* end = nullptr;
        const double number = std::strtod(text, &end);
        if (end != text && !(std::fabs(number) <= largestNumber)) {
          return false;
        }
      }
    }
    for (int i = 0; i < element.childCount(); ++i) {
      pending.push_back(element.childAt(i));
    }
  }
  return genotypes <= mostGenotypes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::prepareInputFile("vendil-fuzz-configuration");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(fuzzsupport::inputPath(), std::ios::binary | std::ios::trunc);
    file << text;
  }
  auto state = std::make_shared<vendil::State>();
  // The same parse the context will make (the context has set the XML options by now).
  if (!withinFuzzLimits(vendil::parseText(text.c_str(), "Vendil", nullptr))) {
    return 0;
  }
  // Reproducible runs; a configuration may still reseed.
  state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(1));
  state->useTrace(nullptr);
  state->useEvaluator(std::make_shared<DrawnEval>());
  vendil::Registry& registry = *state->registry();
  registry.declare("population.size", std::uint32_t(3));
  registry.declare("term.maxgen", std::uint32_t(1));
  const char* argv[] = {"fuzz_configuration", fuzzsupport::inputPath().c_str()};
  if (state->initialize(2, argv)) {
    state->run();
  }
  return 0;
}

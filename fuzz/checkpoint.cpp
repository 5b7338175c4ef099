// Feeds arbitrary bytes to the resume path as a checkpoint file: read, restore the configuration,
// the values and the run, then go on for a generation. Every input must end in a clean refusal or in
// a run: never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include <vendil/engine/Checkpoint.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include "problems/ProblemEval.h"

namespace {

// A checkpoint may lawfully hold a billion-bit genotype or name a milestone file anywhere on the
// disk; neither is a fault, but both would wreck a fuzz run. Such values are skipped.
bool withinFuzzLimits(const vendil::Registry& registry) {
  constexpr double largestValue = 1000.0;
  if (registry.isAssigned("milestone.filename")) {
    return false;
  }
  for (const std::string& key : registry.keys()) {
    const std::string text = registry.valueText(key);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (key != "randomizer.seed" && end != text.c_str() &&
        !(value <= largestValue && value >= -largestValue)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::prepareInputFile("vendil-fuzz-checkpoint");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(fuzzsupport::inputPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vendil::Checkpoint checkpoint;
  std::string reason;
  if (!checkpoint.read(fuzzsupport::inputPath(), &reason)) {
    return 0;
  }
  // As the runner resumes: the checkpoint's configuration, then its values, then its run.
  auto state = std::make_shared<vendil::State>();
  state->useTrace(nullptr);
  state->useEvaluator(std::make_shared<vendil::ProblemEval>());
  state->useConfigurationText(checkpoint.configuration());
  state->afterConfiguration([&](vendil::Registry& registry) {
    return checkpoint.restoreRegistry(registry, &reason) && withinFuzzLimits(registry);
  });
  const char* const argv[] = {"fuzz_checkpoint", nullptr};
  if (!state->initialize(1, argv) || !checkpoint.restoreRun(*state, &reason)) {
    return 0;
  }
  // One generation is enough to use everything restored.
  state->addGenerationObserver([&state](const vendil::GenerationReport&) { state->requestStop(); });
  state->run();
  return 0;
}

/*
 * Renders a score through a Synthesizer into a file whose name the atomic writer supplies. The
 * file settings go in before the synthesizer is made, and normalise comes before queue because it
 * discards the notes it queued for measuring.
 */
#include "melody/export/WavFile.h"

#include <fluidsynth.h>

#include <memory>

#include <vendil/xml/atomicfile.h>
#include "melody/export/Synthesizer.h"

namespace tavrel {
namespace {

bool render(const Score& score, const std::string& name, std::string* reason) {
  Synthesizer synthesizer([&name](fluid_settings_t* settings) {
    fluid_settings_setstr(settings, "audio.file.name", name.c_str());
    fluid_settings_setstr(settings, "audio.file.type", "wav");
    fluid_settings_setstr(settings, "audio.file.format", "s16");
  });
  if (!synthesizer.load(reason)) return false;
  synthesizer.normalise(score);
  synthesizer.queue(score);
  const std::unique_ptr<fluid_file_renderer_t, void (*)(fluid_file_renderer_t*)> renderer(
      new_fluid_file_renderer(synthesizer.synth()), delete_fluid_file_renderer);
  if (!renderer) {
    *reason = "cannot render to a file: " + lastSynthesizerError();
    return false;
  }
  int blockFrames = 0;
  // Each call below renders one period, so the loop must advance by the same number: at 64 frames,
  // 3 s of sound take 2068 blocks.
  fluid_settings_getint(synthesizer.settings(), "audio.period-size", &blockFrames);
  const double frames = soundingSeconds(score) * sampleRate;
  for (double rendered = 0; rendered < frames; rendered += blockFrames) {
    if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK) return false;
  }
  return true;
}

}  // namespace

bool writeWavFile(const std::string& path, const Score& score, std::string* reason) {
  // A missing sound font is told before any file is begun.
  if (!soundFontAvailable(reason)) return false;
  std::string renderFailure;
  const bool written = vendil::writeFileAtomically(
      path, [&](const std::string& name) { return render(score, name, &renderFailure); }, reason);
  // The render's own message replaces the writer's, as it names the cause. A block that fails to
  // render sets no message, so the writer's reason stands then.
  if (!written && !renderFailure.empty() && reason != nullptr) *reason = renderFailure;
  return written;
}

}  // namespace tavrel

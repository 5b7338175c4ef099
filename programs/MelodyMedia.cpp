/*
 * Loads the plug-in on the first call of get and keeps either its parts or the failure text, so
 * that later calls answer from that state.
 */
#include "programs/MelodyMedia.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace tavrel {

MediaPlugin::MediaPlugin(std::string path) : path_(std::move(path)) {}

MediaPlugin::~MediaPlugin() = default;

MelodyMedia* MediaPlugin::get(std::string* reason) {
  if (!media_ && failure_.empty()) {
    // RTLD_NOW makes unresolved symbols fail here, where the reason can be told, instead of in a
    // later call.
    void* library = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = MelodyMedia* (*)();
    const auto entry = library ? reinterpret_cast<Entry>(dlsym(library, entryName)) : nullptr;
    if (entry) {
      media_.reset(entry());
    } else {
      const char* why = dlerror();
      failure_ = "the sound and picture plug-in cannot be loaded (" + std::string(why ? why : path_) + ")";
    }
  }
  if (!media_) *reason = failure_;
  return media_.get();
}

std::string MediaPlugin::besideProgram(const std::string& relativePath) {
  std::array<char, 4096> program{};
  // readlink adds no terminator; the zeroed array, read one byte short, supplies it.
  if (readlink("/proc/self/exe", program.data(), program.size() - 1) <= 0) return relativePath;
  const std::string folder(program.data());
  return folder.substr(0, folder.rfind('/') + 1) + relativePath;
}

}  // namespace tavrel

/*
 * Checks the outputs in the order given and stops at the first problem. Each one must be writable,
 * then its resolved name is compared with those of the outputs before it and with the inputs. An
 * output without such a name, one written in place, skips both comparisons.
 */
#include "programs/OutputCheck.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include <vendil/xml/atomicfile.h>

namespace vendil {
namespace {

// The one name of the file a path ends up replacing, whatever links and folders lead to it; nullopt
// for a target written in place.
std::optional<std::string> identityOf(const std::string& path) {
  OutputTarget target;
  if (!resolveOutput(path, target) || target.kind != OutputTarget::Kind::Replaced) {
    return std::nullopt;
  }
  std::error_code unused;
  const auto canonical = std::filesystem::weakly_canonical(target.path, unused);
  // When canonicalising fails the result is empty, and the resolved target path serves as the name
  // instead.
  return canonical.empty() ? target.path : canonical.string();
}

std::string named(const NamedFile& file) { return file.what + " \"" + file.path + "\""; }

}  // namespace

bool checkOutputs(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs,
                  const std::string& program, std::ostream& errors) {
  std::vector<std::optional<std::string>> seen;
  for (const NamedFile& output : outputs) {
    std::string reason;
    if (!canWriteOutput(output.path, &reason)) {
      errors << program << ": cannot write " << named(output) << ": " << reason << std::endl;
      return false;
    }
    const auto identity = identityOf(output.path);
    for (std::size_t before = 0; identity && before < seen.size(); ++before) {
      if (seen[before] == identity) {
        errors << program << ": " << named(outputs[before]) << " and " << named(output)
               << " are the same file" << std::endl;
        return false;
      }
    }
    for (const NamedFile& input : inputs) {
      if (identity && identity == identityOf(input.path)) {
        errors << program << ": " << named(output) << " would overwrite " << named(input) << std::endl;
        return false;
      }
    }
    // Outputs without an identity are pushed too, so that an index into seen is also the index of
    // the same file in outputs, which the message above relies on.
    seen.push_back(identity);
  }
  return true;
}

}  // namespace vendil

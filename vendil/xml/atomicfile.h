#pragma once
/// @file
/// Whole-file writes: a file is replaced whole or not at all.
#include <functional>
#include <string>
#include <string_view>

namespace vendil {

/// The name that stands for standard output wherever a file is asked for.
constexpr const char* standardOutputName = "-";

/// Writes content to a new file beside path, syncs it and renames it over path, so that a reader, a
/// full disk, a signal or a crash sees the old file or the new one, never a part. A link at path is
/// followed to the file it ends in, which is replaced in its own folder, so the link stays a link; a
/// replaced file's permissions carry over. A device, a pipe, a socket or a descriptor under /proc
/// (named directly or through links) cannot be replaced and is written in place, and "-" is standard
/// output. On failure the old file stays as it was, nothing is left behind, *reason (when given)
/// holds the system's error text, and the result is false.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string* reason = nullptr);

/// Writes a file that a library makes by name: fill is given the temporary file's name (a device's
/// own name when path is one, /dev/stdout for "-") and answers whether it wrote it whole; the rest
/// is as above. A fill that fails without setting errno is reported as an input/output error.
using FileFiller = std::function<bool(const std::string& name)>;
bool writeFileAtomically(const std::string& path, const FileFiller& fill, std::string* reason = nullptr);

/// Where the bytes meant for a path end up.
struct OutputTarget {
  enum class Kind {
    Replaced,        ///< a regular file (or none yet), replaced whole
    InPlace,         ///< a device, pipe, socket or /proc descriptor, written as it is
    StandardOutput,  ///< "-"
  };
  Kind kind = Kind::Replaced;
  /// The file a write replaces (the end of any links), or the name opened in place.
  std::string path;
};

/// Follows the links at path; false with *reason on a loop, an unreadable link or a folder at the end.
bool resolveOutput(const std::string& path, OutputTarget& target, std::string* reason = nullptr);

/// Whether writeFileAtomically could make its temporary file for path: a trial create, removed at
/// once. True for targets written in place; false with *reason otherwise.
bool canWriteOutput(const std::string& path, std::string* reason = nullptr);

namespace detail {
/// How far writeFileAtomically came: a file that could not be made (a missing or closed folder, a
/// folder at path) is told from one that could not be written.
enum class WholeFileWrite { Written, NotCreated, NotWritten };
WholeFileWrite writeWholeFile(const std::string& path, std::string_view content, std::string* reason);
}  // namespace detail

}  // namespace vendil

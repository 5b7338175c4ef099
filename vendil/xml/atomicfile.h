#pragma once
/// @file
/// Whole-file writes: a file is replaced whole or not at all.
#include <functional>
#include <string>
#include <string_view>

namespace vendil {

/// Writes content to a new file beside path, syncs it and renames it over path, so that a reader, a
/// full disk, a signal or a crash sees the old file or the new one, never a part. A link at path is
/// replaced, not followed; a replaced file's permissions carry over. A device or a pipe at path cannot
/// be replaced and is written in place. On failure the old file stays as it was, nothing is left
/// behind, *reason (when given) holds the system's error text, and the result is false.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string* reason = nullptr);

/// Writes a file that a library makes by name: fill is given the temporary file's name (a device's
/// own name when path is one) and answers whether it wrote it whole; the rest is as above. A fill
/// that fails without setting errno is reported as an input/output error.
using FileFiller = std::function<bool(const std::string& name)>;
bool writeFileAtomically(const std::string& path, const FileFiller& fill, std::string* reason = nullptr);

namespace detail {
/// How far writeFileAtomically came: a file that could not be made (a missing or closed folder, a
/// folder at path) is told from one that could not be written.
enum class WholeFileWrite { Written, NotCreated, NotWritten };
WholeFileWrite writeWholeFile(const std::string& path, std::string_view content, std::string* reason);
}  // namespace detail

}  // namespace vendil

#pragma once
// Staff pictures as files: the drawing itself needs the desktop toolkit, so programs are handed a
// writer by a build that has it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "melody/Key.h"

namespace tavrel {

enum class PictureFormat { Png, Svg };

// The format a file name's extension asks for (".png" or ".svg", in any case); none for others.
std::optional<PictureFormat> pictureFormatOf(const std::string& path);

// Draws the staff with the notes of the key, of the lengths in eighths (none: quarters), into a file
// of the format, whole or not at all; false with a one-line reason (no display among them).
using StaffPictureWriter =
    std::function<bool(const std::string& path, PictureFormat format, const std::vector<std::int8_t>& notes,
                       std::string* reason, const Key& key, const std::vector<std::int8_t>& lengths)>;

}  // namespace tavrel

/*
 * Picks the picture format from the end of a file name.
 */
#include "melody/export/StaffPicture.h"

#include <strings.h>

namespace tavrel {

std::optional<PictureFormat> pictureFormatOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory, so "out.png/staff" has no
  // extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  const char* extension = path.c_str() + dot;
  if (::strcasecmp(extension, ".png") == 0) return PictureFormat::Png;
  if (::strcasecmp(extension, ".svg") == 0) return PictureFormat::Svg;
  return std::nullopt;
}

}  // namespace tavrel

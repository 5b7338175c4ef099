#pragma once
// The staff as a picture file: the window's drawing of a melody, whole, as PNG (a
// memory bitmap) or SVG. The toolkit must be running (see HeadlessToolkit for programs without a
// window).
#include <cstdint>
#include <string>
#include <vector>

#include "melody/export/StaffPicture.h"

namespace tavrel {

// Writes the staff with the notes of the key, whole or not at all; false with the reason when it cannot.
bool writeStaffPicture(const std::string& path, PictureFormat format, const std::vector<std::int8_t>& notes,
                       std::string* reason, const Key& key = Key{},
                       const std::vector<std::int8_t>& lengths = {});

}  // namespace tavrel

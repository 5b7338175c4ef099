#include "gui/StaffPicture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <vendil/xml/atomicfile.h>
#include "gui/StaffDrawing.h"

namespace tavrel {
namespace {

// The picture's bytes, or none with the reason; each format is drawn in memory and written whole
// afterwards, so that a failed write gives the system's reason and leaves the old file.
using Encoder = bool (*)(const StaffPictures& pictures, const std::vector<std::int8_t>& notes, const Key& key,
                         const std::vector<std::int8_t>& lengths, std::string* bytes, std::string* reason);

bool encodePng(const StaffPictures& pictures, const std::vector<std::int8_t>& notes, const Key& key,
               const std::vector<std::int8_t>& lengths,
               std::string* bytes, std::string* reason) {
  wxBitmap surface(staffPictureWidth, staffPictureHeight, 24);
  {
    wxMemoryDC dc(surface);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    drawStaff(dc, pictures, notes, key, lengths);
  }
  wxMemoryOutputStream png;
  if (!surface.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG)) {
    *reason = "the toolkit could not encode the PNG picture";
    return false;
  }
  bytes->assign(png.GetLength(), '\0');
  png.CopyTo(&(*bytes)[0], bytes->size());
  return true;
}

// The whole content of a file open at descriptor, from its start.
bool readAll(int descriptor, std::string* bytes) {
  bytes->clear();
  char block[8192];
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(descriptor, block, sizeof block, offset);
    if (count < 0) return false;
    if (count == 0) return true;
    bytes->append(block, static_cast<std::size_t>(count));
    offset += count;
  }
}

// The SVG context writes only to a file it opens by name, and does not tell when a write fails: it
// writes to a file in memory. The pictures go into the SVG itself, so that it needs nothing beside
// it. At 96 dots per inch, the size at which browsers and renderers show a length in centimetres,
// the picture shows as large as the PNG.
bool encodeSvg(const StaffPictures& pictures, const std::vector<std::int8_t>& notes, const Key& key,
               const std::vector<std::int8_t>& lengths,
               std::string* bytes, std::string* reason) {
  constexpr double dotsPerInch = 96.0;
  const int memory = ::memfd_create("tavrel-staff.svg", MFD_CLOEXEC);
  if (memory < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  {
    wxSVGFileDC dc("/proc/self/fd/" + std::to_string(memory), staffPictureWidth, staffPictureHeight,
                   dotsPerInch, "Tavrel");
    dc.SetBitmapHandler(new wxSVGBitmapEmbedHandler);
    drawStaff(dc, pictures, notes, key, lengths);
  }
  const bool read = readAll(memory, bytes);
  ::close(memory);
  const std::string end = "</svg>\n";
  if (!read || bytes->size() < end.size() ||
      bytes->compare(bytes->size() - end.size(), end.size(), end) != 0) {
    *reason = "the toolkit could not draw the SVG picture";
    return false;
  }
  return true;
}

}  // namespace

bool writeStaffPicture(const std::string& path, PictureFormat format, const std::vector<std::int8_t>& notes,
                       std::string* reason, const Key& key, const std::vector<std::int8_t>& lengths) {
  // The toolkit's own complaints would open message boxes or print; the reason says it instead.
  const wxLogNull quiet;
  const Encoder encode = format == PictureFormat::Png ? encodePng : encodeSvg;
  std::string bytes;
  return encode(loadStaffPictures(), notes, key, lengths, &bytes, reason) &&
         vendil::writeFileAtomically(path, bytes, reason);
}

}  // namespace tavrel

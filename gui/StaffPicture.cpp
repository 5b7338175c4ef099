#include "gui/StaffPicture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/base64.h>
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

// Embeds each picture in the SVG as PNG data, numbering the pictures from 0 in each document. The
// toolkit's own embedding numbers them across the whole process, so that a picture's bytes would
// depend on how many were drawn before it: a second save of the same melody, or the window's save
// after another picture, would differ from the composer's.
class NumberedEmbedding : public wxSVGBitmapHandler {
 public:
  bool ProcessBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, wxOutputStream& stream) const override {
    constexpr std::size_t lineWidth = 76;  // as the base64 program wraps
    wxMemoryOutputStream png;
    if (!bitmap.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG)) return false;
    const wxStreamBuffer& buffer = *png.GetOutputStreamBuffer();
    const std::string data = wxBase64Encode(buffer.GetBufferStart(), png.GetSize()).ToStdString();
    std::string element = "  <image x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                          "\" width=\"" + std::to_string(bitmap.GetWidth()) + "px\" height=\"" +
                          std::to_string(bitmap.GetHeight()) + "px\" id=\"image" + std::to_string(count_++) +
                          "\" xlink:href=\"data:image/png;base64,";
    for (std::size_t at = 0; at < data.size(); at += lineWidth) element += "\n" + data.substr(at, lineWidth);
    element += "\"\n  />\n";
    stream.Write(element.data(), element.size());
    return stream.IsOk();
  }

 private:
  mutable int count_ = 0;  // the handler belongs to one document
};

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
    dc.SetBitmapHandler(new NumberedEmbedding);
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

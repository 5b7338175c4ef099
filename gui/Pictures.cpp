#include "gui/Pictures.h"

#include <iostream>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace tavrel {
namespace {

// The folders that may hold "data/...", in the order they are searched.
wxArrayString pictureRoots() {
  const wxString executableFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
  wxArrayString roots;
  roots.Add(wxFileName::GetCwd());
  roots.Add(executableFolder);
  roots.Add(executableFolder + "/..");
  roots.Add(TAVREL_SOURCE_DIR);
  roots.Add(TAVREL_INSTALLED_SHARE_DIR);
  return roots;
}

}  // namespace

wxString findPicture(const wxString& relativePath) {
  for (const wxString& root : pictureRoots()) {
    const wxString candidate = root + "/" + relativePath;
    if (wxFileName::FileExists(candidate)) {
      return candidate;
    }
  }
  return wxString();
}

wxBitmap loadPicture(const wxString& relativePath) {
  const wxString path = findPicture(relativePath);
  if (path.empty()) {
    std::cerr << "Picture not found: " << relativePath.utf8_string() << std::endl;
    return wxBitmap();
  }
  // The toolkit would report a broken file in a message box; one line on standard error is ours.
  wxLogNull quiet;
  const wxImage image(path, wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) {
    std::cerr << "Picture cannot be read: " << path.utf8_string() << std::endl;
    return wxBitmap();
  }
  return wxBitmap(image);
}

}  // namespace tavrel

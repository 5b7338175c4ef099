/*
 * Starts wxWidgets in a windowless program when the first staff picture is asked for, and shuts it
 * down in the destructor. start tries once and remembers the outcome, so later pictures use the
 * running toolkit or fail at once.
 */
#include "gui/HeadlessToolkit.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "gui/StaffPicture.h"

namespace tavrel {

HeadlessToolkit::~HeadlessToolkit() {
  if (started == Started::yes) wxEntryCleanup();
}

bool HeadlessToolkit::start() {
  if (started == Started::notYet) {
    // A console application would never open the display that the pictures are drawn with.
    wxApp::SetInstance(new wxApp);
    static char name[] = "tavrel";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    const wxLogNull quiet;
    started = wxEntryStart(count, arguments) ? Started::yes : Started::noDisplay;
    if (started == Started::yes) wxInitAllImageHandlers();
  }
  return started == Started::yes;
}

StaffPictureWriter HeadlessToolkit::pictureWriter() {
  // The writer captures this object and must not outlive it. When the toolkit cannot start, the
  // explanation is written through reason, which therefore must point to a string.
  return [this](const std::string& path, PictureFormat format, const std::vector<std::int8_t>& notes,
                std::string* reason, const Key& key, const std::vector<std::int8_t>& lengths) {
    if (!start()) {
      *reason =
          "no display to draw on (set DISPLAY to a running X server, or run the program under xvfb-run "
          "from the Debian package xvfb)";
      return false;
    }
    return writeStaffPicture(path, format, notes, reason, key, lengths);
  };
}

}  // namespace tavrel

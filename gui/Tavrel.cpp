/*
 * Starts the desktop program: image handlers first, then the preset main window.
 */
#include "gui/Tavrel.h"

#include <wx/image.h>

namespace tavrel {

bool Tavrel::OnInit() {
  wxInitAllImageHandlers();
  openMainWindow();
  return true;
}

// A bare throw needs an exception still being handled; otherwise it terminates.
void Tavrel::OnUnhandledException() { throw; }

MainWindow* Tavrel::openMainWindow() {
  auto* window = new MainWindow("Tavrel");
  window->presetFields("30", "30", "0.3");
  window->staff().setNotes({});
  window->Show(true);
  return window;
}

}  // namespace tavrel

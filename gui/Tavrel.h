#pragma once
// The desktop program's application object.
#include <wx/app.h>

#include "gui/MainWindow.h"

namespace tavrel {

class Tavrel : public wxApp {
 public:
  // Registers the picture formats and opens the main window; true enters the event loop.
  bool OnInit() override;
  // An exception that ended the event loop (a run out of memory) leaves through the program's main,
  // which ends the program with one line, rather than through the toolkit's own report.
  void OnUnhandledException() override;

  // The main window as the program starts: titled, preset, with an empty staff, shown.
  static MainWindow* openMainWindow();
};

}  // namespace tavrel

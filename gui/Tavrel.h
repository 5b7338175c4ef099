#pragma once
// The desktop program's application object.
#include <wx/app.h>

#include "gui/MainWindow.h"

namespace tavrel {

class Tavrel : public wxApp {
 public:
  // Registers the picture formats and opens the main window; true enters the event loop.
  bool OnInit() override;

  // The main window as the program starts: titled, preset, with an empty staff, shown.
  static MainWindow* openMainWindow();
};

}  // namespace tavrel

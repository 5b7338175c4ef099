/*
 * Retries XOpenDisplay with short pauses and closes the connection in the destructor.
 */
#include "gui/DisplayHold.h"

#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace testsupport {

DisplayHold::DisplayHold(std::chrono::milliseconds bound) {
  constexpr auto pause = std::chrono::milliseconds(50);
  const auto end = std::chrono::steady_clock::now() + bound;
  // The attempt comes before the clock is checked, so even a bound of zero makes one.
  while ((display = XOpenDisplay(nullptr)) == nullptr && std::getenv("DISPLAY") != nullptr &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(pause);
  }
}

DisplayHold::~DisplayHold() {
  if (display != nullptr) XCloseDisplay(display);
}

}  // namespace testsupport

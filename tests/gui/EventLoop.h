#pragma once
// Letting the toolkit's event loop run in a test until something has happened.
#include <chrono>
#include <functional>

#include <wx/evtloop.h>
#include <wx/timer.h>

namespace testsupport {

// Runs an event loop until done() holds or the time is up, calling tick() and then done() from a
// timer every 20 ms; true when done() held. The timer's own calls show that the loop is alive.
inline bool loopUntil(
    const std::function<bool()>& done, std::chrono::milliseconds limit,
    const std::function<void()>& tick = [] {}) {
  wxGUIEventLoop loop;
  wxTimer timer;
  const auto end = std::chrono::steady_clock::now() + limit;
  bool held = false;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    tick();
    held = done();
    if (held || std::chrono::steady_clock::now() >= end) loop.Exit();
  });
  timer.Start(20);
  loop.Run();
  return held;
}

}  // namespace testsupport

// The GUI tests need a running toolkit: a display (Xvfb in the test script), the application
// object the program itself uses, and the image handlers that its start-up hook registers.
#include <chrono>
#include <iostream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "gui/DisplayHold.h"
#include "gui/Tavrel.h"

namespace {

// Starts the toolkit while a connection of the tests' own keeps the display from starting afresh.
bool startToolkit(int& argc, char** argv) {
  const testsupport::DisplayHold hold(std::chrono::seconds(30));
  wxApp::SetInstance(new tavrel::Tavrel);
  return hold.held() && wxEntryStart(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no display.
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  if (!startToolkit(argc, argv)) {
    std::cerr << "Cannot start the toolkit: is DISPLAY set to a running X server?" << std::endl;
    return 1;
  }
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}

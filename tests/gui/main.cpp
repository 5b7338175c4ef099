// The GUI tests need a running toolkit: a display (Xvfb in the test script), the application
// object the program itself uses, and the image handlers that its start-up hook registers.
#include <iostream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "gui/Tavrel.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no display.
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  wxApp::SetInstance(new tavrel::Tavrel);
  if (!wxEntryStart(argc, argv)) {
    std::cerr << "Cannot start the toolkit: is DISPLAY set to a running X server?" << std::endl;
    return 1;
  }
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}

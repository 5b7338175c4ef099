// The desktop program: the toolkit creates the application object and runs its event loop.
#include <cstring>
#include <iostream>

#include "gui/Tavrel.h"
#include "programs/ProgramExit.h"

wxIMPLEMENT_APP_NO_MAIN(tavrel::Tavrel);

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "tavrel " TAVREL_VERSION << std::endl;
    return 0;
  }
  wxDISABLE_DEBUG_SUPPORT();
  return vendil::runProgram("tavrel", [&argc, argv] { return wxEntry(argc, argv); });
}

// The desktop program: the toolkit creates the application object and runs its event loop.
#include "gui/Tavrel.h"

wxIMPLEMENT_APP(tavrel::Tavrel);

// Loading a DLL by hand from the system directory only, never from the program's own folder.
#pragma once

#include "platform/win32.h"

// Loads `name` ("\\name.dll") from the system directory by its full path, its own imports
// looked up beside it (in the system directory). Null when it cannot.
HMODULE load_system_library(const char* name);

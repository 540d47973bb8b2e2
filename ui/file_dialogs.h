// The system's Open and Save As dialogs, which the folder choosers are built on.
#pragma once

#include "platform/win32.h"

// GetOpenFileNameA and GetSaveFileNameA, bound from the system directory at the first call of
// either. False when the user cancels, or when the dialogs cannot be had (the chooser then
// reports nothing chosen; the folder can still be typed).
BOOL open_file_dialog(OPENFILENAMEA* request);
BOOL save_file_dialog(OPENFILENAMEA* request);

// The common dialog library is loaded when a chooser first opens, not imported: with the
// printing libraries it brings, it would cost every start, silent ones included, several
// milliseconds for choosers most runs never open. It is loaded from the system directory
// only, like every library the program loads by hand (see platform/windows/system_libraries.cpp).
#include "ui/file_dialogs.h"

#include "platform/windows/system_library.h"

namespace {

typedef BOOL(WINAPI* FileDialogFn)(OPENFILENAMEA*);
FileDialogFn bound_open;
FileDialogFn bound_save;

bool bind_file_dialogs() {
    if (bound_open && bound_save) return true;
    HMODULE library = load_system_library("\\comdlg32.dll");
    if (!library) return false;
    bound_open = (FileDialogFn)(void*)GetProcAddress(library, "GetOpenFileNameA");
    bound_save = (FileDialogFn)(void*)GetProcAddress(library, "GetSaveFileNameA");
    return bound_open && bound_save;
}

}  // namespace

BOOL open_file_dialog(OPENFILENAMEA* request) { return bind_file_dialogs() && bound_open(request); }

BOOL save_file_dialog(OPENFILENAMEA* request) { return bind_file_dialogs() && bound_save(request); }

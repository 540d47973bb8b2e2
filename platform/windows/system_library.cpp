/*
 * Builds the full path from the system directory plus `name` and loads that DLL; null on any
 * failure.
 */
#include "platform/windows/system_library.h"

HMODULE load_system_library(const char* name) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + (UINT)lstrlenA(name) >= MAX_PATH) return nullptr;
    lstrcpyA(path + length, name);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

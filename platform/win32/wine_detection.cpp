/*
 * Recognises Wine by an export that its ntdll adds, and reads the frame file's name from the
 * environment.
 */
#include "platform/win32/wine_detection.h"

#include <windows.h>

#include <cstdlib>

bool underWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const char* windowsWayFrameFile() {
    // A static local, so the environment is read on the first call only.
    static const char* const file = [] {
        const char* named = underWine() ? std::getenv("KESTROVA_TEST_WINDOWS_WAY_FRAMES") : nullptr;
        return named != nullptr && *named != '\0' ? named : nullptr;
    }();
    return file;
}

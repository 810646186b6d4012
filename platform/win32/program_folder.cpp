// The program file's path and the current directory.
#include "platform/platform.h"

#include <windows.h>

bool platformProgramFilePath(std::string& path) {
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) {
        return false; // unreadable, or cut short
    }
    path.assign(buffer, length);
    return true;
}

char platformPathSeparator() {
    return '\\';
}

bool platformSetCurrentDirectory(const char* folder) {
    return SetCurrentDirectoryA(folder) != 0;
}

bool platformInstalledHelpPage(std::string& path) {
    path.clear();
    return false; // the installer stores AppDir, the help page's folder
}

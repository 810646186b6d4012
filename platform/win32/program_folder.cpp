// The program file's path, the current directory and the installed help page.
#include "common/key_path.h"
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

// The setup writes AppDir for the user who runs it and, machine-wide, under HKEY_LOCAL_MACHINE.
// When another account moves or removes the install, only the machine's copy follows: a user's
// own AppDir may name a folder that is gone.
bool platformInstalledHelpPage(std::string& path) {
    path.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    char folder[1000] = {};
    DWORD size = sizeof folder - 1; // room for a terminator the value may lack
    DWORD type = 0;
    const LONG result =
        RegQueryValueExA(key, "AppDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || folder[0] == '\0') {
        return false;
    }
    const std::string page = std::string(folder) + "\\help.htm";
    if (!platformFileExists(page)) {
        return false;
    }
    path = page;
    return true;
}

bool platformFileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

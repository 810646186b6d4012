// InstallerFilename straight from the registry, with query rights only: a missing key is not
// made, and a key the user may only read still gives its value.
#include "common/key_path.h"
#include "launchers/weblaunch/weblaunch.h"

#include <windows.h>

std::string storedInstallerFilename() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return {};
    }
    char bytes[1000] = {}; // a longer value is not read at all
    DWORD size = sizeof bytes;
    const LONG result = RegQueryValueExA(key, "InstallerFilename", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(bytes), &size);
    RegCloseKey(key);
    if (result == ERROR_MORE_DATA) {
        return {};
    }
    return result == ERROR_SUCCESS ? installerNameFromValue(std::string(bytes, size)) : "";
}

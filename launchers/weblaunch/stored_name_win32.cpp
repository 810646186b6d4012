// InstallerFilename straight from the registry, with query rights only: a missing key is not
// made, and a key the user may only read still gives its value. The user's own value first; when
// it is missing or empty, the machine-wide copy the setup writes beside it (another account may
// have approved the setup, whose own profile then got nothing).
#include "common/key_path.h"
#include "launchers/weblaunch/weblaunch.h"

#include <windows.h>

namespace {

std::string installerFilenameUnder(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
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

} // namespace

std::string storedInstallerFilename() {
    const std::string own = installerFilenameUnder(HKEY_CURRENT_USER);
    return own.empty() ? installerFilenameUnder(HKEY_LOCAL_MACHINE) : own;
}

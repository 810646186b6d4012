// InstallerFilename from the settings file: a DWORD gives its four bytes, as the registry would.
#include "common/key_path.h"
#include "launchers/weblaunch/weblaunch.h"
#include "platform/platform.h"

std::string storedInstallerFilename() {
    StoreKey* key = platformStoreOpen(kKeyPath);
    if (key == nullptr) {
        return {};
    }
    StoreValue value;
    std::string bytes;
    if (platformStoreRead(key, "InstallerFilename", value)) {
        if (value.type == StoreType::Dword) {
            for (int i = 0; i < 4; ++i) {
                bytes += static_cast<char>(value.dword >> (8 * i) & 0xff);
            }
        } else {
            bytes = value.text + '\0';
        }
    }
    platformStoreClose(key);
    return installerNameFromValue(bytes);
}

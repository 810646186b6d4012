#include "launchers/weblaunch/weblaunch.h"

#include "common/affiliate_number.h"
#include "common/key_path.h"
#include "common/product.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kNameCapacity = 999; // characters, as the launcher's 1000-byte buffer holds
} // namespace

std::string webLaunchTarget(const char* commandLine, const char* installerFilename) {
    if (commandLine == nullptr || std::strstr(commandLine, "-homepage") == nullptr) {
        return {};
    }
    // Here a number of 0 counts already; the configuration sheet starts at 1.
    const int number = affiliateNumber(installerFilename, -1);
    if (number < 0) {
        return kHomePageAddress;
    }
    char target[1000];
    std::snprintf(target, sizeof target, kAffiliateHomePageFormat, number);
    return target;
}

std::string storedInstallerFilename() {
    StoreKey* key = platformStoreOpen(kKeyPath);
    if (key == nullptr) {
        return {};
    }
    StoreValue value;
    std::string name;
    if (platformStoreRead(key, "InstallerFilename", value)) {
        if (value.type == StoreType::Dword) {
            // The value's four bytes read as text, up to the first zero byte.
            for (int i = 0; i < 4 && (value.dword >> (8 * i) & 0xff) != 0; ++i) {
                name += static_cast<char>(value.dword >> (8 * i) & 0xff);
            }
        } else {
            name = value.text.substr(0, value.text.find('\0'));
        }
    }
    platformStoreClose(key);
    if (name.size() > kNameCapacity) {
        name.resize(kNameCapacity);
    }
    return name;
}

int runWebLaunch(const char* commandLine) {
    if (commandLine == nullptr || std::strstr(commandLine, "-homepage") == nullptr) {
        return 0;
    }
    const std::string target = webLaunchTarget(commandLine, storedInstallerFilename().c_str());
    platformOpenWithShell(target.c_str()); // the result changes nothing
    return 0;
}

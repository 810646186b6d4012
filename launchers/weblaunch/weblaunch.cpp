#include "launchers/weblaunch/weblaunch.h"

#include "common/affiliate_number.h"
#include "common/product.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kValueCapacity = 1000; // bytes: the launcher's buffer for the value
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

std::string installerNameFromValue(const std::string& bytes) {
    if (bytes.size() > kValueCapacity) {
        return {}; // more than the buffer holds: not read at all
    }
    std::string name = bytes.substr(0, bytes.find('\0'));
    if (name.size() > kValueCapacity - 1) {
        name.resize(kValueCapacity - 1); // the buffer's last byte is the terminator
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

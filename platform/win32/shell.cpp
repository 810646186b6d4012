// Shell requests (open a target, start the configuration) and the version class of the system.
#include "common/product.h"
#include "platform/platform.h"
#include "saver/host/version_class.h"

#include <windows.h>

#include <shellapi.h>

bool platformOpenWithShell(const char* target) {
    if (target == nullptr || *target == '\0') {
        return false;
    }
    SHELLEXECUTEINFOA request{};
    request.cbSize = sizeof request;
    request.hwnd = GetDesktopWindow();
    request.lpVerb = "open";
    request.lpFile = target;
    request.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&request) != FALSE;
}

bool platformOpenSaverConfiguration(const char* saverFileName) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "config", saverFileName, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32; // the shell's values up to 32 are errors
}

bool platformOpenConfiguration() {
    return platformOpenSaverConfiguration(saverFileName().c_str());
}

int platformVersionClass() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info; // 148 bytes
    if (GetVersionExA(&info) == 0) {
        return 0;
    }
    return windowsVersionClass(
        {info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber});
}

// The configuration sheet's single-instance lock: a named mutex. Any error reported when it is
// created (in practice: it exists, another sheet is open) counts as held elsewhere. The handle is
// kept either way until released.
#include "platform/platform.h"

#include <windows.h>

namespace {
HANDLE instanceMutex = INVALID_HANDLE_VALUE;
} // namespace

bool platformTakeInstanceLock(const char* name) {
    if (instanceMutex != INVALID_HANDLE_VALUE) {
        return true;
    }
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    const DWORD error = GetLastError();
    if (mutex != nullptr) {
        instanceMutex = mutex;
    }
    return mutex != nullptr && error == ERROR_SUCCESS;
}

void platformReleaseInstanceLock() {
    if (instanceMutex != INVALID_HANDLE_VALUE) {
        CloseHandle(instanceMutex);
        instanceMutex = INVALID_HANDLE_VALUE;
    }
}

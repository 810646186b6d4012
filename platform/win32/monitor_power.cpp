// Monitor power saving through SystemParametersInfoA. Nothing is stored in the user profile
// (fWinIni 0): the states change for this session only.
#include "platform/platform.h"

#include <windows.h>

namespace {
bool query(UINT action) {
    BOOL active = FALSE;
    return SystemParametersInfoA(action, 0, &active, 0) != 0 && active != FALSE;
}
} // namespace

bool platformPowerOffActive() {
    return query(SPI_GETPOWEROFFACTIVE);
}

void platformSetPowerOffActive(bool active) {
    SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, active ? 1 : 0, nullptr, 0);
}

bool platformLowPowerActive() {
    return query(SPI_GETLOWPOWERACTIVE);
}

void platformSetLowPowerActive(bool active) {
    SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, active ? 1 : 0, nullptr, 0);
}

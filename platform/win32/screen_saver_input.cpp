// DefScreenSaverProc: the library's close rules for a full-screen saver. Keys, buttons, focus and
// pointer motion go to the portable host, which decides; the power events here are Windows' own.
#include "platform/win32/screen_saver.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"

#include <windowsx.h>

namespace {

// Power events that do not end the saver: a resume with bit 0 of lParam set, and a status change
// that leaves the mains line as it was.
constexpr WPARAM kResumeEvents[] = {6, 7, 8, 18};
constexpr WPARAM kPowerStatusChange = 10;
constexpr WPARAM kCriticalResume = 3; // WM_POWER
// SC_MONITORPOWER's lParam: -1 on, 1 low power, 2 off. Only switching the monitor off ends the
// saver; the others go on to the system as any other command does.
constexpr LPARAM kMonitorOff = 2;

BYTE powerLine = 255;

BYTE currentPowerLine() {
    SYSTEM_POWER_STATUS status{};
    return GetSystemPowerStatus(&status) ? status.ACLineStatus : 255;
}

bool powerEventEndsSaver(WPARAM event, LPARAM lParam) {
    for (const WPARAM resume : kResumeEvents) {
        if (event == resume && (lParam & 1) != 0) {
            return false;
        }
    }
    if (event == kPowerStatusChange) {
        const BYTE line = currentPowerLine();
        const bool changed = line != powerLine;
        powerLine = line;
        return changed;
    }
    return true;
}

} // namespace

void recordPowerLineState() {
    powerLine = currentPowerLine();
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (screenInfo.isPreview) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_SHOWWINDOW:
        SetCursor(nullptr);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        hostSystemEvent();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        hostButtonDown();
        break;
    case WM_MOUSEMOVE: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &at);
        hostPointerMoved(at.x, at.y);
        break;
    }
    case WM_ACTIVATEAPP:
        if (wParam == FALSE) {
            hostFocusLost();
        }
        break;
    case WM_POWERBROADCAST:
        if (powerEventEndsSaver(wParam, lParam)) {
            hostSystemEvent();
        }
        break;
    case WM_POWER:
        if (wParam == kCriticalResume) {
            hostSystemEvent();
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xfff0) == SC_MONITORPOWER && lParam == kMonitorOff) {
            hostSystemEvent();
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

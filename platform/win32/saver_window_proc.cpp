// ScreenSaverProc: the saver window's creation (the portable start-up order, with the display
// read and the GL child window made here) and its keys.
#include "platform/platform.h"
#include "platform/win32/gl_window.h"
#include "platform/win32/monitor_dpi.h"
#include "platform/win32/screen_saver.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"

namespace {

SaverKey saverKeyOf(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_F1:
        return SaverKey::F1;
    case 'F':
        return SaverKey::LetterF;
    case VK_F5:
        return SaverKey::F5;
    default:
        return SaverKey::Other;
    }
}

void readDisplay() {
    RECT client{};
    GetClientRect(saverWindow, &client);
    screenInfo.clientWidth = client.right;
    screenInfo.clientHeight = client.bottom;
    screenInfo.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenInfo.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HDC device = GetDC(saverWindow);
    screenInfo.colourBits = GetDeviceCaps(device, BITSPIXEL);
    ReleaseDC(saverWindow, device);
    screenInfo.textScale = textScaleForDpi(monitorDpi(saverWindow));
}

bool saverWindowCreated(HWND window) {
    SetWindowLongA(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    SaverWindowSetUp setUp;
    setUp.closesOnInput = !screenInfo.isPreview;
    POINT pointer{};
    GetCursorPos(&pointer);
    setUp.pointerX = pointer.x;
    setUp.pointerY = pointer.y;
    setUp.readDisplay = readDisplay;
    setUp.createGlWindow = createGlWindow;
    return hostSaverWindowCreated(setUp);
}

} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return saverWindowCreated(window) ? 0 : -1;
    case WM_KEYDOWN:
        // F5 takes a screenshot and is consumed; F1 and F may open the configuration; every key
        // but F5 ends a full-screen saver.
        hostKeyDown(saverKeyOf(wParam));
        return 0;
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

void platformRequestClose() {
    if (saverWindow != nullptr) {
        PostMessageA(saverWindow, WM_CLOSE, 0, 0);
    }
}

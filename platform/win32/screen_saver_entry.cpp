// The library's entry: reads the mode from the command line, runs the configuration dialog or
// makes the saver window (full screen or preview) and runs the message loop, whose quit
// code is the exit status.
#include "platform/win32/gl_window.h"
#include "platform/win32/preview_placement.h"
#include "platform/win32/screen_saver.h"
#include "saver/host/command_line.h"
#include "saver/host/screen_info.h"

#include <cstdint>

HINSTANCE saverInstance = nullptr;
HWND saverWindow = nullptr;

namespace {

constexpr int kRefused = -1;
const char kSaverClass[] = "WindowsScreenSaverClass";
const char kFullScreenTitle[] = "Screen Saver";
const char kPreviewTitle[] = "Preview";

LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        saverWindow = window;
        break;
    case WM_DESTROY:
        PostQuitMessage(0); // before the program sees the message
        break;
    default:
        break;
    }
    return ScreenSaverProc(window, message, wParam, lParam);
}

bool registerSaverClass(bool fullScreen) {
    WNDCLASSA saverClass{};
    // Its own device context: under Wine the GL window draws through it for the whole run.
    saverClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    saverClass.lpfnWndProc = saverWindowProc;
    saverClass.hInstance = saverInstance;
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.hCursor = fullScreen ? nullptr : LoadCursor(nullptr, IDC_ARROW);
    saverClass.lpszClassName = kSaverClass;
    return RegisterClassA(&saverClass) != 0;
}

// All monitors; where the system gives no virtual-screen size, the screen device's clip box.
RECT virtualScreen() {
    RECT area{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width > 0 && height > 0) {
        area.right = area.left + width;
        area.bottom = area.top + height;
        return area;
    }
    HDC screen = GetDC(nullptr);
    GetClipBox(screen, &area);
    ReleaseDC(nullptr, screen);
    return area;
}

int runMessageLoop() {
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        followPreviewHost();
    }
    endGlWindowAfterLoop();
    return static_cast<int>(message.wParam);
}

int runFullScreen() {
    if (HWND running = FindWindowA(kSaverClass, kFullScreenTitle)) {
        SetForegroundWindow(running);
        return 0;
    }
    if (!registerSaverClass(true)) {
        return kRefused;
    }
    recordPowerLineState();
    const RECT area = virtualScreen();
    HWND window = CreateWindowExA(
        WS_EX_TOPMOST, kSaverClass, kFullScreenTitle, WS_POPUP | WS_VISIBLE, area.left, area.top,
        area.right - area.left, area.bottom - area.top, nullptr, nullptr, saverInstance, nullptr);
    if (window == nullptr) {
        return 0; // the program refused the start
    }
    SetForegroundWindow(window);
    return runMessageLoop();
}

int runPreview(HWND parent) {
    if (!IsWindow(parent) || !registerSaverClass(false)) {
        return kRefused;
    }
    screenInfo.isPreview = true;
    const PreviewPlace place = previewPlace(parent);
    HWND window = CreateWindowExA(place.exStyle, kSaverClass, kPreviewTitle, place.style,
                                  place.at.x, place.at.y, place.size.cx, place.size.cy,
                                  place.parent, nullptr, saverInstance, nullptr);
    if (window == nullptr) {
        return 0;
    }
    previewWindowMade(window, parent, place);
    return runMessageLoop();
}

int runConfiguration(HWND parent) {
    if (parent != nullptr && !IsWindow(parent)) {
        // A handle that names no window (its window closed in the meantime) cannot be the
        // dialog's parent: the sheet still opens, on its own, as on Linux.
        parent = nullptr;
    }
    if (RegisterDialogClasses(saverInstance)) {
        DialogBoxParamA(saverInstance, MAKEINTRESOURCEA(kConfigureDialogTemplate), parent,
                        ScreenSaverConfigureDialog, 0);
    }
    return 0;
}

HWND windowFromId(uint64_t id) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    saverInstance = instance;
    const char* line = commandLine != nullptr ? commandLine : "";
    const SaverCommand command = parseSaverCommand(*line != '\0' ? 1 : 0, &line, nullptr);
    switch (command.mode) {
    case SaverMode::Configure:
        return runConfiguration(command.window != 0 ? windowFromId(command.window)
                                                    : GetForegroundWindow());
    case SaverMode::FullScreen:
        return runFullScreen();
    case SaverMode::Preview:
        return runPreview(windowFromId(command.window));
    default:
        // The password dialog exists only on the 9x family, where a 64-bit program never runs.
        return kRefused;
    }
}

#include "platform/win32/monitor_dpi.h"

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
// shcore's GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y).
using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;

// A function of a system library, or null where this Windows lacks it.
template <typename Call> Call systemCall(const char* library, const char* name, bool load) {
    HMODULE module = load ? LoadLibraryA(library) : GetModuleHandleA(library);
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

unsigned monitorDpi(HWND window) {
    if (const auto forWindow =
            systemCall<GetDpiForWindowCall>("user32.dll", "GetDpiForWindow", false)) {
        if (const UINT dpi = forWindow(window); dpi > 0) {
            return dpi;
        }
    }
    // shcore stays loaded: freeing it would gain nothing for a process this short.
    if (const auto forMonitor =
            systemCall<GetDpiForMonitorCall>("shcore.dll", "GetDpiForMonitor", true)) {
        UINT x = 0;
        UINT y = 0;
        const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
        if (SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x > 0) {
            return x;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

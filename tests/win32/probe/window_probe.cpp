// window-probe.exe: looks into a top-level window of another program the way a user sees it, for
// the tests under Wine. "list" prints each control as "<id> <class> <checked> <text>"; "click"
// clicks a button (BM_CLICK, as a mouse click does); "rect" prints a control's place on the screen
// as "<left> <top> <right> <bottom>". Exit 1 when the window or control is missing.
// "desktop" prints the desktop window's handle in decimal, a window a preview can be shown in.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK printControl(HWND control, LPARAM) {
    char className[64] = {};
    char text[256] = {};
    GetClassNameA(control, className, sizeof className);
    GetWindowTextA(control, text, sizeof text);
    const LRESULT checked = SendMessageA(control, BM_GETCHECK, 0, 0);
    std::printf("%d %s %d %s\n", GetDlgCtrlID(control), className, static_cast<int>(checked), text);
    return TRUE;
}

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK findControl(HWND control, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    if (GetDlgCtrlID(control) == search->id && IsWindowVisible(control)) {
        search->found = control;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("%llu\n", static_cast<unsigned long long>(
                                  reinterpret_cast<uintptr_t>(GetDesktopWindow())));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window-probe TITLE list | TITLE click ID | TITLE rect ID | desktop\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    if (std::strcmp(argv[2], "list") == 0) {
        EnumChildWindows(window, printControl, 0);
        std::fflush(stdout);
        return 0;
    }
    const bool click = std::strcmp(argv[2], "click") == 0;
    if ((click || std::strcmp(argv[2], "rect") == 0) && argc > 3) {
        Search search{std::atoi(argv[3]), nullptr};
        EnumChildWindows(window, findControl, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            return 1;
        }
        if (click) {
            SendMessageA(search.found, BM_CLICK, 0, 0);
            return 0;
        }
        RECT area{};
        GetWindowRect(search.found, &area);
        std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
        std::fflush(stdout);
        return 0;
    }
    return 2;
}

// window-probe.exe: looks into a top-level window of another program the way a user sees it, and
// stands in for the other programs a screen saver meets, for the tests under Wine.
//   TITLE list             each control as "<id> <class> <checked> <text>"
//   TITLE click ID         clicks a button (BM_CLICK, as a mouse click does)
//   TITLE rect ID          a control's place on the screen: "<left> <top> <right> <bottom>"
//   TITLE button ID        a control, shown or hidden: "<visible> <enabled> <left> <top> <right>
//                          <bottom>"
//   TITLE tabs             the text of each tab of the window's tab control, one a line
//   TITLE owner            the window's owner handle in decimal (0 for none)
//   TITLE handle           the window's own handle in decimal
//   TITLE client           its client area on the screen: "<left> <top> <right> <bottom>"
//   TITLE move X Y         moves the window, keeping its size
//   TITLE enabled          1 when the window takes input, 0 when it is disabled
//   TITLE post MSG W L     posts a message (numbers in decimal, L may be negative)
//   TITLE fit SAVER        for each link control (1011, 1012): "<id> <text width> <client width>",
//                          the text measured in the font of page template 119 of SAVER
//   desktop                the desktop window's handle in decimal
//   host TITLE W H SECONDS a window of this program with a client area of W x H that a preview
//                          can be shown in; prints its handle in decimal, lives SECONDS
//   power                  the monitor power-off and low-power states: "<off> <low>"
//   power OFF LOW          sets both states for the session (not stored in the profile)
// Exit 1 when the window or control is missing, 2 on a wrong command line.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPageTemplate = 119;
constexpr int kLinkIds[] = {1011, 1012};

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

BOOL CALLBACK findAnyControl(HWND control, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    if (GetDlgCtrlID(control) == search->id) {
        search->found = control;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findTabs(HWND control, LPARAM lParam) {
    char className[64] = {};
    GetClassNameA(control, className, sizeof className);
    if (lstrcmpiA(className, WC_TABCONTROLA) == 0) {
        *reinterpret_cast<HWND*>(lParam) = control;
        return FALSE;
    }
    return TRUE;
}

// A tab's text lives in the other program: asked for through memory lent in that program.
int printTabs(HWND window) {
    HWND tabs = nullptr;
    EnumChildWindows(window, findTabs, reinterpret_cast<LPARAM>(&tabs));
    DWORD processId = 0;
    GetWindowThreadProcessId(tabs, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (tabs == nullptr || process == nullptr) {
        return 1;
    }
    constexpr SIZE_T kTextBytes = 256;
    auto* lent = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(TCITEMA) + kTextBytes, MEM_COMMIT, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = lent + sizeof item;
        item.cchTextMax = kTextBytes;
        char text[kTextBytes] = {};
        WriteProcessMemory(process, lent, &item, sizeof item, nullptr);
        SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(lent));
        ReadProcessMemory(process, lent + sizeof item, text, sizeof text - 1, nullptr);
        std::printf("[%s]\n", text);
    }
    std::fflush(stdout);
    VirtualFreeEx(process, lent, 0, MEM_RELEASE);
    CloseHandle(process);
    return 0;
}

HWND controlOf(HWND window, int id) {
    Search search{id, nullptr};
    EnumChildWindows(window, findControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void printHandle(HWND window) {
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
}

INT_PTR CALLBACK quietPage(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The link texts of the running sheet against their controls, in the font the page template
// gives them (the links only add an underline, which takes no width).
int fit(HWND sheet, const char* saverPath) {
    HMODULE saver = LoadLibraryExA(saverPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HWND holder = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND page = saver != nullptr ? CreateDialogParamA(saver, MAKEINTRESOURCEA(kPageTemplate),
                                                      holder, quietPage, 0)
                                 : nullptr;
    if (page == nullptr) {
        return 1;
    }
    HDC device = GetDC(page);
    SelectObject(device, reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0)));
    int status = 0;
    for (const int id : kLinkIds) {
        HWND shown = controlOf(sheet, id);
        char text[256] = {};
        RECT client{};
        if (shown == nullptr || GetWindowTextA(shown, text, sizeof text) == 0 ||
            !GetClientRect(shown, &client)) {
            status = 1;
            continue;
        }
        SIZE extent{};
        GetTextExtentPoint32A(device, text, lstrlenA(text), &extent);
        std::printf("%d %ld %ld %s\n", id, extent.cx, client.right, text);
    }
    std::fflush(stdout);
    ReleaseDC(page, device);
    return status;
}

int host(const char* title, int width, int height, int seconds) {
    // A plain window that paints nothing of its own over the preview inside it.
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.lpszClassName = "ProbeHost";
    RegisterClassA(&hostClass);
    RECT area{0, 0, width, height};
    AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "ProbeHost", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        return 1;
    }
    printHandle(window);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (GetTickCount() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
    }
    return 0;
}

int power(int argc, char** argv) {
    if (argc == 4) {
        SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, std::atoi(argv[2]), nullptr, 0);
        SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, std::atoi(argv[3]), nullptr, 0);
        return 0;
    }
    BOOL off = FALSE;
    BOOL low = FALSE;
    SystemParametersInfoA(SPI_GETPOWEROFFACTIVE, 0, &off, 0);
    SystemParametersInfoA(SPI_GETLOWPOWERACTIVE, 0, &low, 0);
    std::printf("%d %d\n", off, low);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) {
        printHandle(GetDesktopWindow());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "power") == 0) {
        return power(argc, argv);
    }
    if (argc == 6 && std::strcmp(argv[1], "host") == 0) {
        return host(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: see the top of window_probe.cpp\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    const char* command = argv[2];
    if (std::strcmp(command, "list") == 0) {
        EnumChildWindows(window, printControl, 0);
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(command, "post") == 0 && argc == 6) {
        return PostMessageA(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 10)),
                            static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 10)),
                            static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 10)))
                   ? 0
                   : 1;
    }
    if (std::strcmp(command, "tabs") == 0) {
        return printTabs(window);
    }
    if (std::strcmp(command, "enabled") == 0) {
        std::printf("%d\n", IsWindowEnabled(window) ? 1 : 0);
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(command, "handle") == 0) {
        printHandle(window);
        return 0;
    }
    if (std::strcmp(command, "client") == 0) {
        RECT area{};
        GetClientRect(window, &area);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
        std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(command, "move") == 0 && argc == 5) {
        return SetWindowPos(window, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (std::strcmp(command, "owner") == 0) {
        printHandle(GetWindow(window, GW_OWNER));
        return 0;
    }
    if (std::strcmp(command, "button") == 0 && argc == 4) {
        Search search{std::atoi(argv[3]), nullptr};
        EnumChildWindows(window, findAnyControl, reinterpret_cast<LPARAM>(&search));
        RECT area{};
        if (search.found == nullptr || !GetWindowRect(search.found, &area)) {
            return 1;
        }
        std::printf("%d %d %ld %ld %ld %ld\n", IsWindowVisible(search.found) ? 1 : 0,
                    IsWindowEnabled(search.found) ? 1 : 0, area.left, area.top, area.right,
                    area.bottom);
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(command, "fit") == 0 && argc == 4) {
        return fit(window, argv[3]);
    }
    const bool click = std::strcmp(command, "click") == 0;
    if ((click || std::strcmp(command, "rect") == 0) && argc > 3) {
        HWND control = controlOf(window, std::atoi(argv[3]));
        if (control == nullptr) {
            return 1;
        }
        if (click) {
            SendMessageA(control, BM_CLICK, 0, 0);
            return 0;
        }
        RECT area{};
        GetWindowRect(control, &area);
        std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
        std::fflush(stdout);
        return 0;
    }
    return 2;
}

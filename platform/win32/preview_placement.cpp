#include "platform/win32/preview_placement.h"

#include "platform/win32/wine_detection.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr DWORD kFollowMilliseconds = 100;

// A top-level preview and the host it stands in for.
struct Follower {
    HWND preview = nullptr;
    HWND host = nullptr;
    SIZE size{};   // as made: a child keeps its size when its parent changes
    RECT placed{}; // where it was put last, on the screen
    DWORD checkedAt = 0;
};
Follower follower;

bool ofAnotherProcess(HWND host) {
    DWORD process = 0;
    GetWindowThreadProcessId(host, &process);
    return host != GetDesktopWindow() && process != GetCurrentProcessId();
}

RECT clientOnScreen(HWND host) {
    RECT area{};
    GetClientRect(host, &area);
    MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Where a child of the host would be seen: at the client area's corner, in its own size, cut
// to the client area.
RECT childPlace(HWND host, SIZE size) {
    RECT area = clientOnScreen(host);
    area.right = std::min(area.right, area.left + size.cx);
    area.bottom = std::min(area.bottom, area.top + size.cy);
    return area;
}

bool hostSeen(HWND host) {
    return IsWindowVisible(host) && !IsIconic(GetAncestor(host, GA_ROOT));
}

// A hidden preview stays where it was (a minimised host has its client area off the screen).
void place(const RECT& area, bool shown) {
    const UINT keep = shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(follower.preview, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE | keep);
    if (shown) {
        follower.placed = area;
    }
}

} // namespace

PreviewPlace previewPlace(HWND host) {
    PreviewPlace place;
    RECT client{};
    GetClientRect(host, &client);
    place.size = {client.right, client.bottom};
    if (!underWine() || windowsWayFrameFile() != nullptr || !ofAnotherProcess(host)) {
        place.parent = host;
        place.style = WS_CHILD | WS_VISIBLE;
        return place;
    }
    const RECT area = clientOnScreen(host);
    place.parent = GetAncestor(host, GA_ROOT);
    // Shown by previewWindowMade, so that showing it does not take the activation.
    place.style = WS_POPUP;
    place.exStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
    place.at = {area.left, area.top};
    place.onTop = true;
    return place;
}

void previewWindowMade(HWND preview, HWND host, const PreviewPlace& made) {
    if (!made.onTop) {
        return;
    }
    // The saver window's creation sets its extended style anew.
    SetWindowLongA(preview, GWL_EXSTYLE, GetWindowLongA(preview, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
    follower = {preview, host, made.size, {}, GetTickCount()};
    place(childPlace(host, made.size), hostSeen(host));
    // Frames stop while it is hidden: the timer keeps the loop turning then.
    SetTimer(preview, kFollowTimer, kFollowMilliseconds, nullptr);
}

void followPreviewHost() {
    if (follower.preview == nullptr || GetTickCount() - follower.checkedAt < kFollowMilliseconds) {
        return;
    }
    follower.checkedAt = GetTickCount();
    if (!IsWindow(follower.host)) {
        // As a child it would go with its parent: the same end as any other close.
        HWND preview = follower.preview;
        follower.preview = nullptr;
        DestroyWindow(preview);
        return;
    }
    const RECT area = childPlace(follower.host, follower.size);
    // Wine hides the owned preview when the other program minimises the host, but never shows
    // it again (it cannot read the flag it set on a window of another process): compared with
    // what the window is, not with what was asked last.
    const bool shown = hostSeen(follower.host);
    if (shown != (IsWindowVisible(follower.preview) != FALSE) ||
        (shown && !EqualRect(&area, &follower.placed))) {
        place(area, shown);
    }
}

/*
 * Resolves the command to an existing window and records it in saverTarget, which the search for a
 * running saver and the display reading then use. So findSaverTarget must succeed before the other
 * two are called, and x11Display must be open before any of them. The full-screen saver is
 * recognised among the root's children by its title and class together.
 */
#include "platform/x11/saver_target.h"

#include "platform/x11/display_density.h"
#include "platform/x11/primary_monitor.h"
#include "platform/x11/x11_display.h"
#include "saver/host/run_switches.h"
#include "saver/host/screen_info.h"

#include <X11/Xutil.h>

#include <cstring>

SaverTarget saverTarget;

const char kSaverWindowTitle[] = "Screen Saver";
const char kSaverWindowClass[] = "WindowsScreenSaverClass";

bool findSaverTarget(const SaverCommand& command) {
    saverTarget.mode = command.mode;
    saverTarget.screen = DefaultScreen(x11Display);
    saverTarget.root = RootWindow(x11Display, saverTarget.screen);
    // With either of these the window id in the command is not looked at.
    const bool onRoot = command.mode == SaverMode::FullScreen || command.rootWindow;
    const Window window = onRoot ? saverTarget.root : static_cast<Window>(command.window);
    if (window == None) {
        return false;
    }
    XWindowAttributes attributes{};
    // Takes an error left by earlier requests, so that the check after the query sees only the
    // query's own.
    syncAndTakeError();
    const Status found = XGetWindowAttributes(x11Display, window, &attributes);
    if (syncAndTakeError() != 0 || found == 0) {
        return false;
    }
    saverTarget.window = window;
    // The window may be on another screen than the default one, so screen and root are replaced by
    // the window's own.
    saverTarget.screen = XScreenNumberOfScreen(attributes.screen);
    saverTarget.root = attributes.root;
    saverTarget.width = attributes.width;
    saverTarget.height = attributes.height;
    // IsViewable also requires every ancestor to be mapped; the root counts as viewable in any
    // case.
    saverTarget.viewable = attributes.map_state == IsViewable || window == attributes.root;
    return true;
}

namespace {
bool isSaverWindow(Window window) {
    bool matches = false;
    char* name = nullptr;
    if (XFetchName(x11Display, window, &name) != 0 && name != nullptr) {
        matches = std::strcmp(name, kSaverWindowTitle) == 0;
        XFree(name);
    }
    XClassHint hint{};
    // The class is asked for only when the title matches, and both must match, as another program
    // could use the same title.
    if (matches && XGetClassHint(x11Display, window, &hint) != 0) {
        matches = hint.res_class != nullptr && std::strcmp(hint.res_class, kSaverWindowClass) == 0;
        // Xlib allocates both strings for the caller, so the name is freed too although only the
        // class is compared.
        XFree(hint.res_name);
        XFree(hint.res_class);
    } else {
        matches = false;
    }
    return matches;
}
} // namespace

bool raiseRunningSaver() {
    Window rootReturn = None;
    Window parentReturn = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x11Display, saverTarget.root, &rootReturn, &parentReturn, &children, &count) ==
        0) {
        return false;
    }
    bool found = false;
    // XQueryTree lists only the root's direct children, from bottom to top; the first match is
    // raised and ends the search.
    for (unsigned i = 0; i < count && !found; ++i) {
        if (isSaverWindow(children[i])) {
            XRaiseWindow(x11Display, children[i]);
            found = true;
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    syncAndTakeError(); // a window that went away meanwhile is no saver
    return found;
}

void readSaverDisplay() {
    // The client size is the target window's and may be small, as in a preview, while the screen
    // size below is the primary monitor's.
    screenInfo.clientWidth = saverTarget.width;
    screenInfo.clientHeight = saverTarget.height;
    int width = 0;
    int height = 0;
    primaryMonitorSize(x11Display, saverTarget.screen, width, height);
    screenInfo.screenWidth = width;
    screenInfo.screenHeight = height;
    screenInfo.colourBits = DefaultDepth(x11Display, saverTarget.screen);
    // A scale given for this run wins: 2 gives 2 whatever Xft.dpi says, and 0 leaves the choice to
    // the DPI.
    screenInfo.textScale =
        textScaleSwitch > 0 ? textScaleSwitch : textScaleForDpi(xftDpi(x11Display));
}

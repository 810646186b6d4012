#include "platform/x11/saver_loop.h"

#include "platform/platform.h"
#include "platform/posix/allocator_tuning.h"
#include "platform/posix/stop_signals.h"
#include "platform/x11/dpms_power.h"
#include "platform/x11/frame_pacing.h"
#include "platform/x11/gl_window.h"
#include "platform/x11/primary_monitor.h"
#include "platform/x11/saver_target.h"
#include "platform/x11/window_manager_focus.h"
#include "platform/x11/x11_display.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/host_events.h"
#include "saver/host/saver_window.h"
#include "saver/settings/settings.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <poll.h>
#include <time.h>

namespace {

// Another program may hold a grab for a moment (an open menu); keep trying this long.
constexpr uint32_t kGrabRetryMilliseconds = 3000;

bool closeRequested = false;
bool windowGone = false;
bool mapped = false;
// Whether frames can be seen: the window was last reported viewable and not fully covered. A
// window that becomes unviewable gets no visibility event, so unmapping is watched as well.
bool showing = false;
bool wantInput = false;
bool haveInput = false;
uint32_t grabStart = 0;
// Under Xwayland the keys come once the window manager knows that the saver has the focus (see
// window_manager_focus.h): until it names the saver's window active, the focus is given again
// this often, for this long after the first grab.
constexpr uint32_t kRefocusMilliseconds = 250;
constexpr uint32_t kFocusConfirmMilliseconds = 5000;
bool confirmingFocus = false;
uint32_t lastFocusTry = 0;
FramePacer pacer;
int64_t nextFrameAt = 0;
// DPMS has no events: its state is asked this often (a round trip, so not every frame).
constexpr int64_t kDpmsRecheckNanoseconds = 250000000;
int64_t nextDpmsCheck = 0;
bool asleep = false;

SaverKey saverKeyOf(XKeyEvent& event) {
    const KeySym symbol = XLookupKeysym(&event, 0);
    switch (symbol) {
    case XK_F1:
        return SaverKey::F1;
    case XK_f:
    case XK_F:
        return SaverKey::LetterF;
    case XK_F5:
        return SaverKey::F5;
    default:
        return SaverKey::Other;
    }
}

// Whether a FocusOut means that another program now gets the keys. Grabbing or releasing the
// keyboard moves the focus without that, and so does any focus change while this program's
// keyboard grab holds: the keys still come here. Sway's window manager under Xwayland moves the
// focus away right after the saver grabbed. While another program holds a keyboard grab, a focus
// change does take the keys away.
bool keyboardTakenAway(const XFocusChangeEvent& focus) {
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) {
        return false;
    }
    if (focus.mode == NotifyWhileGrabbed && holdsKeyboardGrab()) {
        return false;
    }
    return focus.detail != NotifyInferior && focus.detail != NotifyPointer;
}

void onStructureChange(const XEvent& event) {
    const Window window = event.xany.window;
    switch (event.type) {
    case DestroyNotify:
        windowGone = windowGone || window == glWindow.window || window == saverTarget.window;
        break;
    case MapNotify:
        mapped = mapped || window == glWindow.window;
        break;
    case UnmapNotify:
        if (window == glWindow.window || window == saverTarget.window) {
            mapped = mapped && window != glWindow.window;
            showing = false;
        }
        break;
    case ConfigureNotify:
        if (window == glWindow.window) {
            const XConfigureEvent& size = event.xconfigure;
            if (size.width != glWindow.width || size.height != glWindow.height) {
                glWindow.width = size.width;
                glWindow.height = size.height;
                hostGlWindowSized(size.width, size.height);
            }
        } else if (window == saverTarget.window && glWindow.ownsWindow) {
            // Stay the size of the window drawn in (the whole screen, or the preview's frame).
            XResizeWindow(x11Display, glWindow.window,
                          static_cast<unsigned>(event.xconfigure.width),
                          static_cast<unsigned>(event.xconfigure.height));
        }
        break;
    default:
        break;
    }
}

void onInput(XEvent& event) {
    switch (event.type) {
    case KeyPress:
        hostKeyDown(saverKeyOf(event.xkey));
        break;
    case ButtonPress:
        // Left, middle and right; the wheel and the side buttons do not close a saver.
        if (event.xbutton.button <= Button3) {
            hostButtonDown();
        }
        break;
    case MotionNotify:
        hostPointerMoved(event.xmotion.x_root, event.xmotion.y_root);
        break;
    case FocusOut:
        if (keyboardTakenAway(event.xfocus)) {
            hostFocusLost();
        }
        break;
    default:
        break;
    }
}

void onEvent(XEvent& event) {
    if (event.type == VisibilityNotify && event.xany.window == glWindow.window) {
        showing = event.xvisibility.state != VisibilityFullyObscured;
        if (wantInput && event.xvisibility.state != VisibilityUnobscured) {
            XRaiseWindow(x11Display, glWindow.window); // the full-screen saver stays on top
        }
        return;
    }
    onStructureChange(event);
    if (wantInput && event.xany.window == glWindow.window) {
        onInput(event);
    }
}

void takeEvents() {
    while (XPending(x11Display) > 0) {
        XEvent event;
        XNextEvent(x11Display, &event);
        onEvent(event);
    }
}

void confirmFocus() {
    const uint32_t now = platformMilliseconds();
    if (now - lastFocusTry < kRefocusMilliseconds) {
        return;
    }
    if (windowManagerNamesActive(x11Display, glWindow.window) ||
        now - grabStart > kFocusConfirmMilliseconds) {
        confirmingFocus = false;
        return;
    }
    refocus(x11Display, glWindow.window);
    lastFocusTry = now;
}

void keepTryingForInput() {
    if (!wantInput || !mapped) {
        return;
    }
    if (haveInput) {
        if (confirmingFocus) {
            confirmFocus();
        }
        return;
    }
    if (grabStart == 0) {
        grabStart = platformMilliseconds() | 1;
    }
    haveInput = takeFullScreenInput() ||
                platformMilliseconds() - grabStart > kGrabRetryMilliseconds; // go on without
    if (haveInput && holdsKeyboardGrab() && focusNeedsWindowManager(x11Display)) {
        confirmingFocus = true;
        lastFocusTry = platformMilliseconds();
    }
}

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Nothing to draw: sleep until the X server or a stop signal has something to say, or until
// `untilNanoseconds` (monotonic; 0: no limit). True when woken before that time.
bool waitForEvents(int64_t untilNanoseconds = 0) {
    XFlush(x11Display);
    if (XPending(x11Display) > 0) {
        return true;
    }
    pollfd watched[2] = {{ConnectionNumber(x11Display), POLLIN, 0},
                         {stopSignalDescriptor(), POLLIN, 0}};
    if (untilNanoseconds == 0) {
        poll(watched, 2, -1);
        return true;
    }
    const int64_t left = untilNanoseconds - monotonicNanoseconds();
    if (left <= 0) {
        return false;
    }
    const timespec timeout{static_cast<time_t>(left / 1000000000),
                           static_cast<long>(left % 1000000000)};
    return ppoll(watched, 2, &timeout, nullptr) > 0;
}

bool monitorSleeps() {
    const int64_t now = monotonicNanoseconds();
    if (now >= nextDpmsCheck) {
        asleep = monitorAsleep(x11Display);
        nextDpmsCheck = now + kDpmsRecheckNanoseconds;
    }
    return asleep;
}

} // namespace

void requestSaverClose() {
    closeRequested = true;
}

void runSaverLoop() {
    wantInput = saverTarget.mode == SaverMode::FullScreen;
    // A window of our own reports when it is first seen; someone else's is taken as it is.
    mapped = !glWindow.ownsWindow && saverTarget.viewable;
    showing = mapped;
    pacer.start(primaryMonitorRefreshHz(x11Display, DefaultScreen(x11Display)),
                VsyncEnabled.value != 0);
    for (;;) {
        takeEvents();
        keepTryingForInput();
        if (closeRequested || windowGone || watchedWindowLost() || stopSignalArrived()) {
            return;
        }
        if (!showing) {
            // While the focus is being confirmed, wake for its next try.
            waitForEvents(confirmingFocus
                              ? monotonicNanoseconds() + int64_t{kRefocusMilliseconds} * 1000000
                              : 0);
            continue;
        }
        if (monitorSleeps()) {
            waitForEvents(nextDpmsCheck);
            continue;
        }
        if (nextFrameAt != 0 && waitForEvents(nextFrameAt)) {
            continue; // events first; the frame is drawn when its time has come
        }
        hostPaint();
        glXSwapBuffers(x11Display, glWindow.window);
        if (connectionLogEndedThisFrame()) {
            giveBackFreedHeap(); // the log's many glyphs left freed heap behind
        }
        nextFrameAt = pacer.nextFrameNotBefore(monotonicNanoseconds());
    }
}

/*
 * Sets up and takes down the window and GLX context the saver draws with, all kept in glWindow.
 * createSaverGlWindow either adopts the target window, when its visual suits GL, or makes a window
 * of its own inside the target, and then creates the context with the same visual. Input grabs
 * come separately through takeFullScreenInput, which can be repeated until both are held. At the
 * end releaseGlContext has to run before destroySaverGlWindow, since the context is bound to the
 * window. Set-up steps are checked by checkX11, which waits for the server's answer.
 */
#include "platform/x11/gl_window.h"

#include "platform/platform.h"
#include "platform/posix/software_renderer.h"
#include "platform/x11/saver_target.h"
#include "platform/x11/x11_display.h"
#include "saver/host/diagnostics.h"
#include "saver/host/host_events.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

GlWindow glWindow;

namespace {

// What is already held, so that a repeated takeFullScreenInput asks only for the missing grab and
// the clean-up releases only what was taken.
bool keyboardGrabbed = false;
bool pointerGrabbed = false;

constexpr long kFullScreenEvents = KeyPressMask | ButtonPressMask | PointerMotionMask |
                                   FocusChangeMask | StructureNotifyMask | VisibilityChangeMask;
// For preview and embedded windows: no keys, buttons or motion, only changes to the window itself.
constexpr long kQuietEvents = StructureNotifyMask | VisibilityChangeMask;

// The X11 counterpart of a checked window or GL call: the result is 0 when the call failed, or
// when the server answered it with an error.
void checkX11(intptr_t result, const char* callName) {
    // X errors arrive later than the call: XCreateWindow returns an id even when the server
    // refuses it. Only after a sync is it known whether the request worked.
    if (syncAndTakeError() != 0) {
        result = 0;
    }
    if (result == 0 && watchedWindowLost()) {
        // The window to draw in went away while the saver was being set up: the saver's run is
        // over before it began, like a preview whose settings window closed.
        std::exit(0);
    }
    checkApi(result, callName);
}

// glXGetConfig returns 0 on success, so each property needs both a 0 result and a nonzero value.
bool isGlVisual(XVisualInfo* visual) {
    int useGl = 0;
    int rgba = 0;
    int doubleBuffer = 0;
    return glXGetConfig(x11Display, visual, GLX_USE_GL, &useGl) == 0 && useGl &&
           glXGetConfig(x11Display, visual, GLX_RGBA, &rgba) == 0 && rgba &&
           glXGetConfig(x11Display, visual, GLX_DOUBLEBUFFER, &doubleBuffer) == 0 && doubleBuffer;
}

// An XScreenSaver window whose own visual takes a double-buffered RGBA context is drawn into
// directly; the caller frees the result.
XVisualInfo* targetVisualForGl() {
    XWindowAttributes attributes{};
    // A null result is no failure here: the caller then makes a child window with a visual of its
    // own.
    if (XGetWindowAttributes(x11Display, saverTarget.window, &attributes) == 0) {
        return nullptr;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(x11Display, VisualIDMask, &wanted, &count);
    if (visual != nullptr && !isGlVisual(visual)) {
        XFree(visual);
        visual = nullptr;
    }
    return visual;
}

XVisualInfo* chooseVisual() {
    // A size of 1 is a minimum: glXChooseVisual takes the deepest colour and depth buffers it can
    // find.
    int attributes[] = {GLX_RGBA,
                        GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE,
                        1,
                        GLX_GREEN_SIZE,
                        1,
                        GLX_BLUE_SIZE,
                        1,
                        GLX_DEPTH_SIZE,
                        1,
                        None};
    platformSetLastError(0);
    XVisualInfo* visual = glXChooseVisual(x11Display, saverTarget.screen, attributes);
    checkX11(reinterpret_cast<intptr_t>(visual), "glXChooseVisual");
    return visual;
}

Cursor makeBlankCursor() {
    // The single zero bit serves as shape and as mask, so the cursor has no visible pixel.
    static const char noBits[1] = {0};
    const Pixmap empty = XCreateBitmapFromData(x11Display, saverTarget.root, noBits, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(x11Display, empty, empty, &black, &black, 0, 0);
    // The server keeps what the cursor needs, so the pixmap can go at once.
    XFreePixmap(x11Display, empty);
    return cursor;
}

void makeOwnWindow(XVisualInfo* visual) {
    const bool fullScreen = saverTarget.mode == SaverMode::FullScreen;
    platformSetLastError(0);
    glWindow.colormap = XCreateColormap(x11Display, saverTarget.root, visual->visual, AllocNone);
    checkX11(static_cast<intptr_t>(glWindow.colormap), "XCreateColormap");

    XSetWindowAttributes attributes{};
    // Colormap and border pixel must be given: the visual may differ from the parent's, and the
    // inherited defaults would then make XCreateWindow fail with BadMatch.
    unsigned long mask = CWColormap | CWBackPixel | CWBorderPixel | CWEventMask;
    attributes.colormap = glWindow.colormap;
    attributes.event_mask = fullScreen ? kFullScreenEvents : kQuietEvents;
    if (fullScreen) {
        glWindow.blankCursor = makeBlankCursor();
        attributes.cursor = glWindow.blankCursor;
        attributes.override_redirect = True; // above everything, untouched by the window manager
        mask |= CWCursor | CWOverrideRedirect;
    }
    platformSetLastError(0);
    glWindow.window =
        XCreateWindow(x11Display, saverTarget.window, 0, 0, static_cast<unsigned>(glWindow.width),
                      static_cast<unsigned>(glWindow.height), 0, visual->depth, InputOutput,
                      visual->visual, mask, &attributes);
    checkX11(static_cast<intptr_t>(glWindow.window), "XCreateWindow");
    glWindow.ownsWindow = true;

    char title[32];
    std::strcpy(title, fullScreen ? kSaverWindowTitle : "Preview");
    // XClassHint takes pointers to non-const characters, hence the writable copies.
    char name[] = "kestrova";
    char windowClass[32];
    std::strcpy(windowClass, kSaverWindowClass);
    XClassHint hint{name, windowClass};
    XSetClassHint(x11Display, glWindow.window, &hint);
    XStoreName(x11Display, glWindow.window, title);
}

} // namespace

void createSaverGlWindow() {
    int errorBase = 0;
    int eventBase = 0;
    platformSetLastError(0);
    checkApi(glXQueryExtension(x11Display, &errorBase, &eventBase), "glXQueryExtension");

    glWindow.width = saverTarget.width;
    glWindow.height = saverTarget.height;
    // Watched before anything is made in it, so that a target closing during set-up ends the
    // program quietly in checkX11 instead of as a failed call.
    if (saverTarget.mode != SaverMode::FullScreen) {
        watchWindowForLoss(saverTarget.window);
    }
    XVisualInfo* visual = nullptr;
    if (saverTarget.mode == SaverMode::XScreenSaver) {
        visual = targetVisualForGl();
    }
    if (visual != nullptr) {
        glWindow.window = saverTarget.window;
        // Sets this client's event mask only; what other programs selected on the window stays.
        XSelectInput(x11Display, glWindow.window, kQuietEvents);
    } else {
        visual = chooseVisual();
        makeOwnWindow(visual);
        if (saverTarget.mode != SaverMode::FullScreen) {
            // The child gets no notice of its own when the target is resized, so the target's
            // structure events are selected too.
            XSelectInput(x11Display, saverTarget.window, StructureNotifyMask);
        } else {
            // The root window's structure events tell of a change in the screen's size.
            XSelectInput(x11Display, saverTarget.root, StructureNotifyMask);
        }
    }
    watchWindowForLoss(glWindow.window);

    int doubleBuffer = 0;
    platformSetLastError(0);
    const int described = glXGetConfig(x11Display, visual, GLX_DOUBLEBUFFER, &doubleBuffer);
    // Turned round, because glXGetConfig reports success as 0 and checkX11 takes 0 as failure.
    checkX11(described == 0 && doubleBuffer ? 1 : 0, "glXGetConfig");

    platformSetLastError(0);
    glWindow.context = glXCreateContext(x11Display, visual, nullptr, True);
    checkX11(reinterpret_cast<intptr_t>(glWindow.context), "glXCreateContext");
    // Both ways of finding the visual return memory for XFree; the context was its last user.
    XFree(visual);
    platformSetLastError(0);
    checkX11(glXMakeCurrent(x11Display, glWindow.window, glWindow.context), "glXMakeCurrent");

    // Needs the context made current above, as the renderer is asked of the current context.
    hostGlWindowCreated(!currentContextIsSoftware());
    hostGlWindowSized(glWindow.width, glWindow.height);

    // Mapped last, after the host has been told of the window and its size. An adopted target is
    // left as its owner mapped it.
    if (glWindow.ownsWindow) {
        XMapRaised(x11Display, glWindow.window);
        XFlush(x11Display);
    }
}

bool takeFullScreenInput() {
    if (!keyboardGrabbed) {
        // The window manager does not handle an override-redirect window, so the focus has to be
        // taken explicitly.
        XSetInputFocus(x11Display, glWindow.window, RevertToParent, CurrentTime);
        keyboardGrabbed = XGrabKeyboard(x11Display, glWindow.window, True, GrabModeAsync,
                                        GrabModeAsync, CurrentTime) == GrabSuccess;
    }
    if (!pointerGrabbed) {
        const unsigned events = ButtonPressMask | PointerMotionMask;
        // The grab carries the blank cursor, so the pointer stays hidden while it is held.
        pointerGrabbed =
            XGrabPointer(x11Display, glWindow.window, True, events, GrabModeAsync, GrabModeAsync,
                         None, glWindow.blankCursor, CurrentTime) == GrabSuccess;
    }
    return keyboardGrabbed && pointerGrabbed;
}

bool holdsKeyboardGrab() {
    return keyboardGrabbed;
}

void releaseGlContext() {
    // Unbound first: GLX puts off destroying a context for as long as it is current.
    glXMakeCurrent(x11Display, None, nullptr);
    if (glWindow.context != nullptr) {
        glXDestroyContext(x11Display, glWindow.context);
        glWindow.context = nullptr;
    }
}

void destroySaverGlWindow() {
    if (keyboardGrabbed) {
        XUngrabKeyboard(x11Display, CurrentTime);
    }
    if (pointerGrabbed) {
        XUngrabPointer(x11Display, CurrentTime);
    }
    // An adopted target belongs to another program. A window already lost must not be destroyed
    // again, as the server would answer with an error.
    if (glWindow.ownsWindow && !watchedWindowLost()) {
        XDestroyWindow(x11Display, glWindow.window);
    }
    if (glWindow.blankCursor != None) {
        XFreeCursor(x11Display, glWindow.blankCursor);
    }
    // None when the target itself was drawn into, since no colormap was made then.
    if (glWindow.colormap != None) {
        XFreeColormap(x11Display, glWindow.colormap);
    }
    // Sends the requests above and collects any error they caused.
    syncAndTakeError();
}

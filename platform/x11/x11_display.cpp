#include "platform/x11/x11_display.h"

#include "platform/platform.h"

#include <unistd.h>

Display* x11Display = nullptr;

namespace {

constexpr int kMaxWatched = 4;
Window watched[kMaxWatched] = {};
int watchedCount = 0;
bool lost = false;
unsigned char firstError = 0;

int recordError(Display*, XErrorEvent* error) {
    if (firstError == 0) {
        firstError = error->error_code;
    }
    platformSetLastError(error->error_code);
    // Only an error that says there is no such window (or drawable) means it has gone: a request
    // the server refuses for another reason (BadMatch, BadAlloc) may name it as well.
    const bool noSuchWindow = error->error_code == BadWindow || error->error_code == BadDrawable ||
                              error->error_code >= FirstExtensionError;
    for (int i = 0; i < watchedCount && noSuchWindow; ++i) {
        if (error->resourceid == watched[i]) {
            lost = true;
        }
    }
    return 0;
}

int connectionLost(Display*) {
    // Nothing can be drawn or restored without the server; the worker ends with the process.
    // Only what is safe in any state: Xlib may call this from inside any request.
    static const char message[] = "kestrova: lost the connection to the X server\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

} // namespace

void installX11ErrorHandlers() {
    XSetErrorHandler(recordError);
    XSetIOErrorHandler(connectionLost);
}

void watchWindowForLoss(Window window) {
    if (window != None && watchedCount < kMaxWatched) {
        watched[watchedCount++] = window;
    }
}

bool watchedWindowLost() {
    return lost;
}

unsigned char syncAndTakeError() {
    XSync(x11Display, False);
    const unsigned char code = firstError;
    firstError = 0;
    return code;
}

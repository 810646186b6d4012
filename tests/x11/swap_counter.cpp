// Preloaded into a GL program under test (GLX, or EGL as XScreenSaver's hacks use): counts its
// buffer swaps where they happen and keeps
// "count first-ns last-ns" (CLOCK_MONOTONIC of the first and the latest swap) in the file named
// by SWAP_COUNTER_FILE (and the first swap's CLOCK_REALTIME last), rewritten in place after every
// swap, so that a test reads the frame rate without drawing anything itself and without trusting
// the program's own counters.
#include <EGL/egl.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
long long nowNanoseconds(clockid_t clock = CLOCK_MONOTONIC) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int counterFile() {
    static int fd = [] {
        const char* path = std::getenv("SWAP_COUNTER_FILE");
        return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

long long swaps = 0;
long long firstSwap = 0;
long long firstSwapRealTime = 0; // to set beside a launch time taken by a script

void counted() {
    const long long now = nowNanoseconds();
    if (swaps++ == 0) {
        firstSwap = now;
        firstSwapRealTime = nowNanoseconds(CLOCK_REALTIME);
    }
    if (const int fd = counterFile(); fd >= 0) {
        char line[128];
        // Fixed width, so a shorter line never leaves the end of a longer one behind.
        const int n = std::snprintf(line, sizeof line, "%20lld %20lld %20lld %20lld\n", swaps,
                                    firstSwap, now, firstSwapRealTime);
        if (pwrite(fd, line, static_cast<size_t>(n), 0) != n) {
            return;
        }
    }
}
} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static auto realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realSwap(display, drawable);
    counted();
}

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);
    static auto realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
    const EGLBoolean swapped = realSwap(display, surface);
    counted();
    return swapped;
}

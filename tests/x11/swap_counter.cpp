// Preloaded into a GLX program under test: counts its buffer swaps where they happen and keeps
// "count first-ns last-ns" (CLOCK_MONOTONIC of the first and the latest swap) in the file named
// by SWAP_COUNTER_FILE, rewritten in place after every swap, so that a test reads the frame rate
// without drawing anything itself and without trusting the program's own counters.
#include <GL/glx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
long long nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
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
} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static auto realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realSwap(display, drawable);
    const long long now = nowNanoseconds();
    if (swaps++ == 0) {
        firstSwap = now;
    }
    if (const int fd = counterFile(); fd >= 0) {
        char line[96];
        // Fixed width, so a shorter line never leaves the end of a longer one behind.
        const int n =
            std::snprintf(line, sizeof line, "%20lld %20lld %20lld\n", swaps, firstSwap, now);
        if (pwrite(fd, line, static_cast<size_t>(n), 0) != n) {
            return;
        }
    }
}

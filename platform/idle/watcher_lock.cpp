#include "platform/idle/watcher_lock.h"

#include "platform/posix/idle_watcher_control.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {

// The switch looks at the lock for a moment (a shared lock), and a watcher starting beside this
// one holds it before its pid is in the file: a few short tries tell those from a running watcher.
constexpr int kTries = 50;
constexpr long kTryPauseNanoseconds = 10 * 1000000L;

int pidInFile(int descriptor) {
    char text[24] = {};
    const ssize_t length = pread(descriptor, text, sizeof text - 1, 0);
    const long pid = length > 0 ? std::strtol(text, nullptr, 10) : 0;
    return pid > 0 && pid < 0x7fffffff ? static_cast<int>(pid) : 0;
}

int heldDescriptor = -1;

} // namespace

void releaseWatcherLock() {
    if (heldDescriptor >= 0) {
        close(heldDescriptor);
        heldDescriptor = -1;
    }
}

WatcherLock takeWatcherLock(int& holder) {
    holder = 0;
    const std::string path = idleWatcherLockPath();
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        std::fprintf(stderr, "kestrova-idle: cannot open the lock file %s\n", path.c_str());
        return WatcherLock::Unavailable;
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            char text[24];
            const int length = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
            if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, text, length, 0) != length) {
                std::fprintf(stderr, "kestrova-idle: cannot write its pid into %s\n", path.c_str());
            }
            heldDescriptor = descriptor; // open for the life of the watcher
            return WatcherLock::Taken;
        }
        const int pid = pidInFile(descriptor);
        if (pid != 0 && pid != getpid() && kill(pid, 0) == 0) {
            holder = pid;
            break;
        }
        timespec pause = {0, kTryPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
    close(descriptor);
    return WatcherLock::HeldByOther;
}

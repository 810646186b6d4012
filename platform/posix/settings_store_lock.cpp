#include "platform/posix/settings_store_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A writer holds the lock for one small file write; waiting longer than this means something is
// wrong with the other process, and the saver goes on without writing rather than hang. After
// one such wait the process only tries, so that a start with many settings waits once.
constexpr int kLockWaitMilliseconds = 2000;
bool lockLooksStuck = false;

struct HeldLock {
    std::string file;
    int fd = -1;
    int depth = 0;
};

// Function-local, so that settings built before main find them ready whatever the order in which
// files are initialised.
std::recursive_mutex& processLock() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<HeldLock>& heldLocks() {
    static std::vector<HeldLock> locks;
    return locks;
}

HeldLock* findHeld(const std::string& file) {
    for (HeldLock& lock : heldLocks()) {
        if (lock.file == file) {
            return &lock;
        }
    }
    return nullptr;
}

// When the lock last changed hands: every holder marks the lock file as it lets go.
timespec lastHandOver(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_mtim : timespec{};
}

// Waits for the lock in short sleeps, so that a busy other process costs no CPU here. Only a
// lock that stays with one holder for `milliseconds` counts as stuck: other processes that keep
// writing (each taking the lock again at once, which a sleeper rarely catches free) are busy,
// not stuck, and giving up on them would lose this process's write.
bool lockWithin(int fd, int milliseconds) {
    const timespec pause{0, 1000000};
    timespec seen = lastHandOver(fd);
    for (int waited = 0;; ++waited) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        const timespec now = lastHandOver(fd);
        if (now.tv_sec != seen.tv_sec || now.tv_nsec != seen.tv_nsec) {
            seen = now;
            waited = 0;
        }
        if (waited >= milliseconds) {
            return false;
        }
        nanosleep(&pause, nullptr);
    }
}

} // namespace

StoreLockResult acquireStoreLock(const std::string& lockFile, bool readOnly) {
    processLock().lock();
    if (readOnly) {
        return StoreLockResult::ReadOnly; // the thread lock stays held until release
    }
    if (HeldLock* held = findHeld(lockFile)) {
        ++held->depth;
        return StoreLockResult::Held;
    }
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return StoreLockResult::ReadOnly; // the thread lock stays held until release
    }
    if (!lockWithin(fd, lockLooksStuck ? 0 : kLockWaitMilliseconds)) {
        lockLooksStuck = true;
        close(fd);
        return StoreLockResult::ReadOnly;
    }
    lockLooksStuck = false;
    heldLocks().push_back(HeldLock{lockFile, fd, 1});
    return StoreLockResult::Held;
}

void releaseStoreLock(const std::string& lockFile, StoreLockResult acquired) {
    if (acquired == StoreLockResult::Held) {
        std::vector<HeldLock>& locks = heldLocks();
        for (size_t i = 0; i < locks.size(); ++i) {
            if (locks[i].file == lockFile && --locks[i].depth == 0) {
                futimens(locks[i].fd, nullptr); // a hand-over: waiters see the lock is alive
                close(locks[i].fd);             // closing the last descriptor releases the flock
                locks.erase(locks.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    processLock().unlock();
}

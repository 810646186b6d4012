#include "platform/posix/settings_store_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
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

// Waits for the lock in short sleeps, so that a busy other process costs no CPU here.
bool lockWithin(int fd, int milliseconds) {
    const timespec pause{0, 1000000};
    for (int waited = 0;; ++waited) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= milliseconds) {
            return false;
        }
        nanosleep(&pause, nullptr);
    }
}

} // namespace

StoreLockResult acquireStoreLock(const std::string& lockFile) {
    processLock().lock();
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
                close(locks[i].fd); // closing the last descriptor releases the flock
                locks.erase(locks.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    processLock().unlock();
}

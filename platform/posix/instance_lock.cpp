// The configuration sheet's single-instance lock: an flock on a file in the user's runtime folder.
// The lock goes with the descriptor, so it ends with the process however it ends.
#include "platform/platform.h"
#include "platform/posix/instance_lock_path.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

int lockDescriptor = -1;

} // namespace

// In the user's own runtime folder; in a temp folder shared by all users, with the user's number,
// so users do not stop each other.
std::string instanceLockPath(const char* name) {
    std::string file;
    for (const char* c = name; *c != '\0'; ++c) {
        file += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/" + file + ".lock";
    }
    const char* temp = std::getenv("TMPDIR");
    const std::string folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
    return folder + "/" + file + "-" + std::to_string(getuid()) + ".lock";
}

bool instanceLockHeld(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false;
    }
    // A shared lock is refused only while someone holds the exclusive one; given back at once.
    const bool held = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(descriptor);
    return held;
}

bool platformTakeInstanceLock(const char* name) {
    if (lockDescriptor >= 0) {
        return true;
    }
    const std::string path = instanceLockPath(name);
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    lockDescriptor = descriptor;
    return true;
}

void platformReleaseInstanceLock() {
    if (lockDescriptor >= 0) {
        close(lockDescriptor); // the file stays; removing it would race with a new taker
        lockDescriptor = -1;
    }
}

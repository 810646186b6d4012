/*
 * Answers path questions with Linux calls; the program's own path comes from the /proc/self/exe
 * link.
 */
#include "platform/platform.h"

#include <climits>
#include <unistd.h>

bool platformProgramFilePath(std::string& path) {
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts silently and adds no terminator, so a full buffer counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
        return false; // unreadable, or cut short
    }
    path.assign(buffer, static_cast<size_t>(length));
    return true;
}

char platformPathSeparator() {
    return '/';
}

bool platformSetCurrentDirectory(const char* folder) {
    return chdir(folder) == 0;
}

#include "platform/posix/account_places.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The nearest entry on `path` that exists: the path itself or a folder above it.
bool nearestExisting(std::string path, std::string& found, struct stat& info) {
    for (int depth = 0; depth < 256; ++depth) {
        if (stat(path.c_str(), &info) == 0) {
            found = path;
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            return false;
        }
        const std::string parent = parentOf(path);
        if (parent == path) {
            return false;
        }
        path = parent;
    }
    return false;
}

std::string accountName(uid_t uid) {
    const passwd* account = getpwuid(uid);
    return account != nullptr ? std::string(account->pw_name) : std::to_string(uid);
}

bool isSharedFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

} // namespace

bool isOwnPlace(const std::string& path) {
    const uid_t me = geteuid();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_uid != me) {
        return false;
    }
    std::string folder;
    if (!nearestExisting(parentOf(path), folder, info)) {
        return false;
    }
    return info.st_uid == me || isSharedFolder(info);
}

std::string placeOwnerName(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_uid != geteuid()) {
        return accountName(info.st_uid);
    }
    std::string folder;
    return nearestExisting(parentOf(path), folder, info) ? accountName(info.st_uid) : std::string();
}

std::string runningAccountName() {
    return accountName(geteuid());
}

std::string invokingUserName() {
    if (geteuid() != 0) {
        return {};
    }
    for (const char* variable : {"SUDO_USER", "DOAS_USER"}) {
        const char* name = std::getenv(variable);
        if (name != nullptr && name[0] != '\0' && std::string(name) != "root") {
            return name;
        }
    }
    return {};
}

/*
 * Turns a store key path into a file path under the user's configuration folder, reads that file
 * whole within a size limit, and replaces it through a temporary file and a rename. The functions
 * share no state: paths and text pass between them as strings, and a failure comes back as false,
 * an empty string or a state. A replacement needs its folder to exist, which makeFolders sees to.
 * It resolves symbolic links before naming the temporary file, so that both names lie in one
 * folder and the rename stays within one file system.
 */
#include "platform/posix/settings_store_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// No settings file is anywhere near this; a larger one is not ours.
constexpr off_t kLargestSettingsFile = 1 << 20;

} // namespace

// Takes the first absolute path from XDG_CONFIG_HOME, HOME and the user database, in that order;
// the last two get "/.config" appended. On false, `base` keeps its old value.
bool userConfigFolder(std::string& base) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') { // relative values are to be ignored
        base = config;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
        return false;
    }
    base = std::string(home) + "/.config";
    return true;
}

namespace {

// A key part becomes one name on disk, so an empty part, a dot name or an embedded slash would
// lead somewhere other than one level down.
bool isSafeComponent(const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos;
}

// write may take fewer bytes than asked, so the loop goes on from `done`. A return of zero counts
// as failure, since retrying it could spin for ever.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is sure to outlast a crash only once its folder is flushed too. Failure is not
// reported, because the new content is already in place.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

StopSignalsHeld::StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

// Puts back the saved mask instead of unblocking the three signals, so holders can nest and a
// signal blocked beforehand stays blocked.
StopSignalsHeld::~StopSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

std::string followLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) { // the kernel's own bound on a chain of links
        struct stat info {};
        // A path that does not exist ends the walk too, so a dangling link yields the place where
        // its file would be made.
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            return at;
        }
        const std::string next(target, static_cast<size_t>(length));
        const size_t slash = at.rfind('/'); // a relative link starts from the link's folder
        // A link /c/T/K.reg to "../dots/K.reg" becomes /c/T/../dots/K.reg; the dots are left for
        // the kernel to resolve.
        at = next[0] == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
    }
    return at;
}

std::string writeTemporaryBeside(const std::string& target, const std::string& text, mode_t mode) {
    std::string name = target + ".kestrova-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    bool ok = writeAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after an earlier failure; its own
    // error can report a write that failed late.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

// Splits at backslashes, so "Software\A\B\C" gives the folder <base>/A/B and the file
// <base>/A/B/C.reg. A doubled or trailing backslash yields an empty part and is refused. `folder`
// may already be changed when the result is false.
bool settingsFileLocation(const char* keyPath, std::string& folder, std::string& file) {
    if (keyPath == nullptr || !userConfigFolder(folder)) {
        return false;
    }
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = keyPath;; ++c) {
        if (*c == '\\' || *c == '\0') {
            parts.push_back(part);
            part.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            part += *c;
        }
    }
    if (!parts.empty() && strcasecmp(parts.front().c_str(), "Software") == 0) {
        parts.erase(parts.begin());
    }
    if (parts.empty()) {
        return false;
    }
    for (const std::string& p : parts) {
        if (!isSafeComponent(p)) {
            return false;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += "/" + parts[i];
    }
    file = folder + "/" + parts.back() + ".reg";
    return true;
}

// For /a/b the loop makes /a, then /a/b, where the search finds no further slash. Starting at
// index 1 skips the root.
bool makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked to be a folder.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

SettingsFileState readSettingsFile(const std::string& file, std::string& text) {
    text.clear();
    // Not blocking: a pipe put in the file's place must not hang the saver's start.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a file that is truly absent counts as Missing; a refused permission, for one, must
        // not pass for an empty store.
        return errno == ENOENT ? SettingsFileState::Missing : SettingsFileState::Unreadable;
    }
    // Checking the open descriptor, not the path, ties the answer to the very file that is read
    // below.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return SettingsFileState::Unreadable;
    }
    if (info.st_size > kLargestSettingsFile) {
        close(fd);
        return SettingsFileState::Damaged;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            text.clear();
            return SettingsFileState::Unreadable;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kLargestSettingsFile)) {
            close(fd);
            text.clear();
            return SettingsFileState::Damaged; // grew while being read
        }
    }
    close(fd);
    if (text.find('\0') != std::string::npos) {
        text.clear();
        return SettingsFileState::Damaged; // binary, not a text file
    }
    return SettingsFileState::Ok;
}

bool replaceSettingsFile(const std::string& file, const std::string& text, bool setAsideOld) {
    // A settings file kept as a symbolic link (say, into a dotfiles folder) stays one: the new
    // content replaces the file the link points to, or makes it.
    const std::string target = followLinks(file);
    // Only the holder of the store lock writes, so one fixed name serves; one left behind by a
    // writer that was killed is simply overwritten.
    const std::string temporary = target + ".tmp";
    // Held from before the temporary file exists until it is renamed or unlinked, on each way out.
    const StopSignalsHeld stopsWait;
    struct stat old {};
    const bool hadFile = stat(target.c_str(), &old) == 0;
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, text);
    // The mask drops the file type bits: a mode of 0100600 becomes 0600.
    if (ok && hadFile) {
        fchmod(fd, old.st_mode & 07777); // keep the permissions the user gave the file
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && setAsideOld && hadFile) {
        ok = rename(target.c_str(), (target + ".damaged").c_str()) == 0;
    }
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

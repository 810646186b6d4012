#include "platform/posix/idle_autostart.h"

#include "platform/posix/settings_store_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kEntryName[] = "kestrova-idle.desktop";

// A new entry gets what the user's umask leaves of rw-r--r--, as the desktop's own tools make them.
mode_t newEntryMode() {
    const mode_t mask = umask(077);
    umask(mask);
    return 0644 & ~mask;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

} // namespace

std::string idleAutostartEntryPath() {
    std::string config;
    if (!userConfigFolder(config)) {
        return {};
    }
    return config + "/autostart/" + kEntryName;
}

std::string desktopExecArgument(const std::string& argument) {
    // Always quoted: a program's folder may hold any of the reserved characters, and quotes
    // around a plain path change nothing.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        if (c == '%') {
            quoted += '%';
        }
    }
    quoted += '"';
    // The string-value escapes come on top: they are undone first when the entry is read.
    std::string value;
    for (const char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

// Shown, not hidden: the desktop's own list of programs started with the session names it, so
// the user finds it there too.
std::string idleAutostartEntryText(const std::string& watcherPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kestrova idle watcher\n"
           "Comment=Starts the Kestrova screen saver after the minutes of inactivity chosen in "
           "its settings\n"
           "Exec=" +
           desktopExecArgument(watcherPath) +
           "\n"
           "Icon=preferences-desktop-screensaver\n"
           "Terminal=false\n";
}

bool idleAutostartEntryPresent() {
    const std::string path = idleAutostartEntryPath();
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool writeIdleAutostartEntry(const std::string& watcherPath, std::string& error) {
    const std::string path = idleAutostartEntryPath();
    if (path.empty()) {
        error = "there is no home folder to keep it in";
        return false;
    }
    const std::string target = followLinks(path);
    if (!makeFolders(folderOf(target))) {
        error = "cannot make the folder " + folderOf(target) + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    const mode_t mode = stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : newEntryMode();
    const StopSignalsHeld stopsWait;
    const std::string temporary =
        writeTemporaryBeside(target, idleAutostartEntryText(watcherPath), mode);
    if (temporary.empty() || rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        if (!temporary.empty()) {
            unlink(temporary.c_str());
        }
        return false;
    }
    return true;
}

bool removeIdleAutostartEntry(std::string& error) {
    const std::string path = idleAutostartEntryPath();
    if (path.empty() || unlink(path.c_str()) == 0 || errno == ENOENT) {
        return true;
    }
    error = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
}

/*
 * Decides whether a path belongs to the account running the process, and words the refusal when it
 * does not. checkOwnPlace first has resolve follow the path link by link, then compares the owners
 * of the resulting file and of its nearest existing folder with the effective user. The findings
 * travel in a PlaceCheck, from which whyNotOwnPlace builds its message. Root gets no exemption as
 * the running account: another user's file is foreign to it too.
 */
#include "platform/posix/account_places.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMostLinks = 40; // the kernel's own bound on the links of one path

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".". The root
// is its own parent, so climbing has to stop there.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::deque<std::string> componentsOf(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        // At the last component find gives npos, which min turns into the end of the text. Empty
        // pieces are skipped: "/a//b/" yields "a" and "b".
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Follows `path` component by component as the kernel would, but refuses a link of another
// account: `check.resolved` gets the path without links, or `check` the link in the way.
bool resolve(const std::string& path, PlaceCheck& check) {
    // `done` is the part already walked, absolute and free of links; `rest` is what is still to
    // come. If /a/l is a link to "../b", then "/a/l/f" goes from "/a" with "..", "b" and "f" left,
    // to "/", "/b" and at last "/b/f".
    std::string done = "/";
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            check.obstacle = PlaceObstacle::Unresolvable;
            return false;
        }
        done = cwd;
    }
    std::deque<std::string> rest = componentsOf(path);
    bool exists = true; // whether `done` exists; below a missing entry nothing is a link
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // Cutting the text is right here because `done` holds no links; on the unresolved
            // path, ".." after a link would lead to the wrong folder.
            done = parentOf(done);
            continue;
        }
        const std::string next = joined(done, part);
        struct stat info {};
        if (!exists || lstat(next.c_str(), &info) != 0) {
            exists = false;
            done = next;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            done = next;
            continue;
        }
        // lstat gave the owner of the link itself, not of its target. Root's links pass, since
        // system folders are often linked.
        if (info.st_uid != geteuid() && info.st_uid != 0) {
            check.obstacle = PlaceObstacle::ForeignLink;
            check.link = next;
            check.linkOwner = info.st_uid;
            return false;
        }
        char target[PATH_MAX];
        // readlink adds no terminating zero, so the length it returns sets the end of the text.
        const ssize_t length = readlink(next.c_str(), target, sizeof target - 1);
        // Forty links are followed and the forty-first is refused, which also ends a loop of
        // links.
        if (length <= 0 || ++links > kMostLinks) {
            check.obstacle = PlaceObstacle::Unresolvable;
            return false;
        }
        const std::string to(target, static_cast<size_t>(length));
        std::deque<std::string> more = componentsOf(to);
        // The target's components go in front of what remains. `done` still names the folder
        // holding the link, so a relative target starts there; an absolute one starts again from
        // the root.
        rest.insert(rest.begin(), more.begin(), more.end());
        if (to[0] == '/') {
            done = "/";
        }
    }
    check.resolved = done;
    return true;
}

// Mode 1777, as on /tmp, qualifies; 0777 does not, because without the sticky bit other accounts
// could remove or rename the files in it.
bool isSharedFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

} // namespace

PlaceCheck checkOwnPlace(const std::string& path) {
    PlaceCheck check;
    if (!resolve(path, check)) {
        return check;
    }
    const uid_t me = geteuid();
    struct stat info {};
    if (lstat(check.resolved.c_str(), &info) == 0) {
        check.fileExists = true;
        check.fileOwner = info.st_uid;
    }
    // The nearest folder that exists: the one the file lies in, or the one where the folders
    // on the way to it would be made.
    std::string folder = parentOf(check.resolved);
    // For /home/ann/new/file with no "new" yet, this climbs to /home/ann. The loop ends on the
    // lstat that succeeded, so `info` describes that folder in the lines below.
    while (lstat(folder.c_str(), &info) != 0 && folder != "/") {
        folder = parentOf(folder);
    }
    check.folder = folder;
    check.folderOwner = info.st_uid;
    check.folderShared = isSharedFolder(info);
    // The file is tested first, so ForeignFile does not say whether the folder is foreign too.
    if (check.fileExists && check.fileOwner != me) {
        check.obstacle = PlaceObstacle::ForeignFile;
    } else if (check.folderOwner != me && !check.folderShared) {
        check.obstacle = PlaceObstacle::ForeignFolder;
    } else {
        check.obstacle = PlaceObstacle::None;
    }
    return check;
}

std::string accountName(uid_t uid) {
    const passwd* account = getpwuid(uid);
    return account != nullptr ? std::string(account->pw_name) : std::to_string(uid);
}

std::string runningAccountName() {
    return accountName(geteuid());
}

// SUDO_USER is asked before DOAS_USER. An empty value or "root" is passed over, as it names no
// other user.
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

std::string whyNotOwnPlace(const PlaceCheck& place) {
    const std::string me = runningAccountName();
    if (place.obstacle == PlaceObstacle::ForeignLink) {
        const std::string owner = accountName(place.linkOwner);
        // The owner named here is never root, whose links resolve follows.
        return place.link + " is a link of the account " + owner + ", and this command, run as " +
               me + ", follows no link of another account; run it as " + owner;
    }
    if (place.obstacle == PlaceObstacle::Unresolvable) {
        return "its links cannot be followed";
    }
    // Both are worked out again from the owners, because the obstacle names only one of them and
    // the message tells the cases apart.
    const bool fileForeign = place.fileExists && place.fileOwner != geteuid();
    const bool folderForeign = place.folderOwner != geteuid() && !place.folderShared;
    std::string why;
    if (fileForeign && folderForeign && place.fileOwner == place.folderOwner) {
        why = "it belongs to the account " + accountName(place.fileOwner) +
              ", and so does its folder " + place.folder;
    } else if (fileForeign && folderForeign) {
        why = "it belongs to the account " + accountName(place.fileOwner) + " and its folder " +
              place.folder + " to the account " + accountName(place.folderOwner);
    } else if (fileForeign) {
        why = "it belongs to the account " + accountName(place.fileOwner);
    } else {
        why = std::string(place.fileExists ? "it is yours, but " : "") + "the folder " +
              place.folder + " belongs to the account " + accountName(place.folderOwner);
    }
    why += ", and this command runs as " + me;
    const uid_t owner = fileForeign ? place.fileOwner : place.folderOwner;
    // Another account is suggested only if it would own everything concerned. A file of ann's in
    // ann's folder, or in /tmp, gives "run it as ann"; her file in bob's folder does not, nor does
    // your own file in hers. Root is never suggested.
    const bool oneOwner = (!place.fileExists || place.fileOwner == owner) &&
                          (place.folderShared || place.folderOwner == owner);
    if (oneOwner && owner != 0) {
        return why + "; run it as " + accountName(owner);
    }
    if (fileForeign) {
        return why + ", so it is left to its owner";
    }
    return why + ", so it cannot be " + (place.fileExists ? "replaced" : "made") + " there";
}

/*
 * Runs the two list switches: it picks the user's file, has the new text worked out in memory, and
 * puts the result on disk only if the file did not change meanwhile. changeXScreenSaverList first
 * turns away a wrong account or place, then loops: take the file's identity, read, edit, write a
 * temporary, compare the identity again, and rename or delete. A mismatch at either comparison
 * starts the next attempt from a fresh read. Outcomes that need no change return before anything
 * is written.
 */
#include "platform/x11/xscreensaver_list_command.h"

#include "platform/posix/account_places.h"
#include "platform/posix/settings_store_files.h"
#include "platform/x11/xscreensaver_programs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Debian's XScreenSaver keeps its resources (the list of hacks among them) here.
constexpr char kSystemResourceFile[] = "/etc/X11/app-defaults/XScreenSaver";

// HOME counts only as an absolute path; unset, empty or relative, it gives way to the home
// directory in the account database. With no entry there either, the result is "/.xscreensaver".
std::string userListFile() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "";
    }
    return std::string(home) + "/.xscreensaver";
}

ListChangeOutcome leftAsItIs(const std::string& userFile, const std::string& why) {
    return {1, "kestrova: " + userFile + " is left as it is: " + why + "."};
}

// What tells one version of the file from the next: a writer that renames a new file over it
// changes the inode, one that writes into it changes the size or the times.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    // Not compared below: it is carried along to give the replacement file the same permissions. A
    // chmod between the two looks still shows, through `changed`.
    mode_t mode = 0;

    bool operator==(const FileIdentity& other) const {
        auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        // Two absent files are equal whatever the other fields hold, so a file that did not exist
        // when read must still not exist at the last check.
        return exists == other.exists &&
               (!exists || (device == other.device && inode == other.inode && size == other.size &&
                            same(modified, other.modified) && same(changed, other.changed)));
    }
};

// Any failure of stat counts as absent, not only a missing file.
FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    return {true,
            info.st_dev,
            info.st_ino,
            info.st_size,
            info.st_mtim,
            info.st_ctim,
            static_cast<mode_t>(info.st_mode & 07777)};
}

// Why the file is not this account's to change, and what to do about it. Running the command
// as another account is advised only when that account owns both the file and its folder (else
// that account would be sent on to the next owner), and never as root: the list is a user's own.
std::optional<std::string> systemList(const std::string& systemFile) {
    // A system file that cannot be read gives no list instead of an error. Removing, or adding to
    // a list the user already has, works without it; addKestrova refuses only when it needs that
    // list to start from.
    std::string text;
    if (readSettingsFile(systemFile, text) != SettingsFileState::Ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace

ListChangeOutcome changeXScreenSaverList(ListChange change, const std::string& userFile,
                                         const std::string& systemFile,
                                         const std::function<void(int)>& beforeLastCheck) {
    const std::string invokingUser = invokingUserName();
    if (!invokingUser.empty()) {
        return {1, "kestrova: this command is meant for your own account: run it as " +
                       invokingUser + ", without sudo. Nothing was changed."};
    }
    const PlaceCheck place = checkOwnPlace(userFile);
    if (!place.own()) {
        return leftAsItIs(userFile, whyNotOwnPlace(place));
    }
    // File operations below use the resolved path, because a rename over a symbolic link would
    // replace the link itself. Messages keep the path the user knows.
    const std::string& target = place.resolved;
    const std::optional<std::string> system = systemList(systemFile);

    for (int attempt = 0; attempt < kListEditAttempts; ++attempt) {
        const FileIdentity read = identityOf(target);
        std::string text;
        const SettingsFileState state = readSettingsFile(target, text);
        // Equal identities before and after the read tie `text` to `read`; without this, the later
        // check could pass for a version whose text was never seen. The retry uses up one attempt.
        if (identityOf(target) != read) {
            continue; // changed while it was read
        }
        if (state == SettingsFileState::Damaged) {
            return leftAsItIs(userFile, "it is not a text file of settings");
        }
        if (state == SettingsFileState::Unreadable) {
            return leftAsItIs(userFile, "it cannot be read");
        }
        const bool exists = state == SettingsFileState::Ok;
        // Only a removal is finished when there is no file; an add goes on and starts from the
        // system's list.
        if (change == ListChange::Remove && !exists) {
            return {0, "There is no " + userFile + ": Kestrova is not in XScreenSaver's list."};
        }

        const ProgramsEdit edit =
            change == ListChange::Add
                ? addKestrova(exists ? std::optional(text) : std::nullopt, system)
                : removeKestrova(text, system);
        if (edit.result == ProgramsEdit::Result::Refused) {
            return leftAsItIs(userFile, edit.note);
        }
        if (edit.result == ProgramsEdit::Result::Unchanged) {
            if (change == ListChange::Remove) {
                return {0, "Kestrova is not in XScreenSaver's list in " + userFile + "."};
            }
            return {0, "Kestrova is already in XScreenSaver's list in " + userFile +
                           (edit.note.empty() ? "." : ": " + edit.note + ".")};
        }

        // Declared before the temporary is made, so its scope lasts through the rename or the
        // clean-up, up to the end of this attempt.
        const StopSignalsHeld stopsWait;
        std::string temporary;
        // A changed result without a file means deletion: what a removal leaves equals the
        // system's own list, so the user's copy is not needed. No temporary is written then.
        if (edit.file) {
            temporary =
                writeTemporaryBeside(target, *edit.file, exists ? read.mode : newFileMode());
            if (temporary.empty()) {
                return {1, "kestrova: cannot write " + userFile + "; it is left as it was."};
            }
        }
        if (beforeLastCheck) {
            beforeLastCheck(attempt);
        }
        if (identityOf(target) != read) {
            // The next attempt writes its own temporary from the newer text, so this one must not
            // stay behind.
            if (!temporary.empty()) {
                unlink(temporary.c_str());
            }
            continue; // another program saved it meanwhile: start again from its version
        }
        if (edit.file) {
            if (rename(temporary.c_str(), target.c_str()) != 0) {
                unlink(temporary.c_str());
                return {1, "kestrova: cannot write " + userFile + "; it is left as it was."};
            }
        } else if (unlink(target.c_str()) != 0) {
            return {1, "kestrova: cannot remove " + userFile + ": " + std::strerror(errno) + "."};
        }
        if (change == ListChange::Add) {
            return {0, "Kestrova is now in XScreenSaver's list in " + userFile +
                           ": choose it in xscreensaver-settings."};
        }
        return {0, "Kestrova is no longer in XScreenSaver's list in " + userFile + "."};
    }
    // Reached only when every attempt, 0 to 4, ended in a `continue`, at the check after reading
    // or at the one before saving.
    return leftAsItIs(userFile, "another program changed it each time this command was about to "
                                "save it (" +
                                    std::to_string(kListEditAttempts) +
                                    " times); close XScreenSaver's settings and try again");
}

// An argc of 2 is the program name and one switch, so "--xscreensaver-add" followed by another
// word does not match.
bool isXScreenSaverListSwitch(int argc, const char* const* argv) {
    return argc == 2 && (std::strcmp(argv[1], "--xscreensaver-add") == 0 ||
                         std::strcmp(argv[1], "--xscreensaver-remove") == 0);
}

// No value means the command line is not for this command and nothing was touched; otherwise the
// value is the exit status.
std::optional<int> runXScreenSaverListSwitch(int argc, char** argv) {
    if (!isXScreenSaverListSwitch(argc, argv)) {
        return std::nullopt;
    }
    // The check above let through just the two switches, so whatever is not the add is the remove.
    const ListChange change =
        std::strcmp(argv[1], "--xscreensaver-add") == 0 ? ListChange::Add : ListChange::Remove;
    const ListChangeOutcome outcome =
        changeXScreenSaverList(change, userListFile(), kSystemResourceFile);
    std::fprintf(outcome.status == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
    return outcome.status;
}

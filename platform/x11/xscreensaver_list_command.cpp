#include "platform/x11/xscreensaver_list_command.h"

#include "platform/posix/settings_store_files.h"
#include "platform/x11/xscreensaver_programs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

// Debian's XScreenSaver keeps its resources (the list of hacks among them) here.
constexpr char kSystemResourceFile[] = "/etc/X11/app-defaults/XScreenSaver";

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

} // namespace

ListChangeOutcome changeXScreenSaverList(ListChange change, const std::string& userFile,
                                         const std::string& systemFile) {
    std::string text;
    const SettingsFileState state = readSettingsFile(userFile, text);
    if (state == SettingsFileState::Damaged) {
        return leftAsItIs(userFile, "it is not a text file of settings");
    }
    if (state == SettingsFileState::Unreadable) {
        return leftAsItIs(userFile, "it cannot be read");
    }
    const bool exists = state == SettingsFileState::Ok;
    if (change == ListChange::Remove && !exists) {
        return {0, "There is no " + userFile + ": Kestrova is not in XScreenSaver's list."};
    }
    std::string systemText;
    std::optional<std::string> system;
    if (readSettingsFile(systemFile, systemText) == SettingsFileState::Ok) {
        system = systemText;
    }

    const ProgramsEdit edit = change == ListChange::Add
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

    if (edit.file) {
        if (!replaceSettingsFile(userFile, *edit.file, false)) {
            return {1, "kestrova: cannot write " + userFile + "; it is left as it was."};
        }
    } else if (unlink(userFile.c_str()) != 0) {
        return {1, "kestrova: cannot remove " + userFile + ": " + std::strerror(errno) + "."};
    }
    if (change == ListChange::Add) {
        return {0, "Kestrova is now in XScreenSaver's list in " + userFile +
                       ": choose it in xscreensaver-settings."};
    }
    return {0, "Kestrova is no longer in XScreenSaver's list in " + userFile + "."};
}

std::optional<int> runXScreenSaverListSwitch(int argc, char** argv) {
    if (argc != 2) {
        return std::nullopt;
    }
    ListChange change = ListChange::Add;
    if (std::strcmp(argv[1], "--xscreensaver-add") == 0) {
        change = ListChange::Add;
    } else if (std::strcmp(argv[1], "--xscreensaver-remove") == 0) {
        change = ListChange::Remove;
    } else {
        return std::nullopt;
    }
    const ListChangeOutcome outcome =
        changeXScreenSaverList(change, userListFile(), kSystemResourceFile);
    std::fprintf(outcome.status == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
    return outcome.status;
}

/*
 * Runs commands and a long-lived daemon under an unprivileged user id when the tests run as root,
 * and under the current user otherwise. Every command line passes through asDaemonUser, and output
 * goes to files with fixed names in the session's folder, from where it is read back. As root, the
 * home folder has to be handed over before the daemon starts, or the daemon could not write there.
 * The search through /proc uses none of this and works for any program file.
 */
#include "tests/x11/xscreensaver_user.h"

#include <climits>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

std::vector<std::string> asDaemonUser(const std::vector<std::string>& argv) {
    std::vector<std::string> all;
    // setpriv replaces itself with the command that follows, so the child's process id, and a
    // signal sent to it, belong to the real tool. Changing only the user and group ids would leave
    // root's supplementary groups in place, hence --clear-groups.
    if (geteuid() == 0) {
        all = {"setpriv", "--reuid=" + std::to_string(kNobody),
               "--regid=" + std::to_string(kNobody), "--clear-groups"};
    }
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

bool giveToDaemonUser(const std::string& path) {
    if (geteuid() != 0) {
        return true;
    }
    // This form of the iterator throws when the folder cannot be opened, so false stands for a
    // failed chown only. Entries changed before a failure keep their new owner.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (chown(entry.path().c_str(), kNobody, kNobody) != 0) {
            return false;
        }
    }
    return chown(path.c_str(), kNobody, kNobody) == 0;
}

bool handToDaemonUser(const XSession& session, const std::string& home) {
    if (geteuid() != 0) {
        return true;
    }
    // The execute bit alone lets the other user reach `home` by its path without listing the
    // session's folder; `add` keeps the permissions already set.
    std::filesystem::permissions(session.folder(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    return giveToDaemonUser(home);
}

int runAsDaemonUser(const XSession& session, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, std::string* output) {
    ChildProcess tool;
    // Each call in a session uses this same file, so calls that capture output must not overlap.
    const std::string printed = session.folder() + "/command.out";
    if (!tool.start(asDaemonUser(argv), session.environment(environment),
                    session.folder() + "/command.log", output != nullptr ? printed : "")) {
        return -1;
    }
    const int status = tool.waitExit(10000).value_or(-2);
    // Read only after the wait, so the text is complete for a tool that ended; after a timeout it
    // is whatever had been printed by then.
    if (output != nullptr) {
        *output = readWholeFile(printed);
    }
    return status;
}

bool startDaemon(const XSession& session, ChildProcess& daemon,
                 const std::vector<std::string>& environment) {
    if (!daemon.start(asDaemonUser({"xscreensaver", "-no-splash", "-verbose"}),
                      session.environment(environment), session.folder() + "/xscreensaver.log")) {
        return false;
    }
    // A started process does not answer at once, so a client command is repeated until it exits
    // with 0. When that never happens the daemon is not stopped here; that is left to the caller.
    return eventually(
        [&] {
            return runAsDaemonUser(session, {"xscreensaver-command", "-time"}, environment) == 0;
        },
        10000);
}

void stopDaemon(const XSession& session, ChildProcess& daemon,
                const std::vector<std::string>& environment) {
    if (daemon.running()) {
        // The status is ignored because the wait on the daemon itself decides whether it has gone.
        runAsDaemonUser(session, {"xscreensaver-command", "-exit"}, environment);
        if (!daemon.waitExit(3000)) {
            daemon.signal(SIGKILL);
        }
    }
}

std::string daemonLog(const XSession& session) {
    return readWholeFile(session.folder() + "/xscreensaver.log");
}

int runningProcessesOf(const std::string& program, std::string* states) {
    int count = 0;
    DIR* processes = opendir("/proc");
    // When /proc cannot be opened the condition is null at once and the count stays 0.
    while (dirent* entry = processes != nullptr ? readdir(processes) : nullptr) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        char target[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from `length`. Entries that
        // are no process, and processes that have ended but are not yet reaped, have no readable
        // link and are not counted.
        const ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == program) {
            ++count;
            if (states != nullptr) {
                std::ifstream stat(folder + "/stat");
                std::ifstream wchan(folder + "/wchan");
                std::string pid, name, state, waitsIn;
                // A stat line starting "812 (demo) S" with "do_poll" in wchan appends "812 S in
                // do_poll".
                stat >> pid >> name >> state;
                wchan >> waitsIn;
                *states += pid + " " + state + " in " + waitsIn + "\n";
            }
        }
    }
    if (processes != nullptr) {
        closedir(processes);
    }
    return count;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

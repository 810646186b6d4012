// Starting other programs: the user's opener for web addresses and files, and the saver itself
// for its configuration. Programs are started with an argument vector, never through a shell.
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Starts `program` (looked up on PATH when it has no slash) and reaps it on a thread of its own,
// so that no finished child is left behind as a zombie while the saver runs on.
bool spawnDetached(const char* program, char* const argv[]) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    // The child starts with no signal blocked and default handlers, whatever this process uses.
    sigset_t none;
    sigset_t handled;
    sigemptyset(&none);
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    sigaddset(&handled, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &handled);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return false;
    }
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool platformOpenWithShell(const char* target) {
    if (target == nullptr || *target == '\0') {
        return false;
    }
    std::string argument = target;
    // xdg-open reads a leading '-' as an option; a relative name that starts with one is a file.
    if (argument[0] == '-') {
        argument.insert(0, "./");
    }
    char program[] = "xdg-open";
    char* const argv[] = {program, argument.data(), nullptr};
    return spawnDetached(program, argv);
}

bool platformOpenConfiguration() {
    std::string path;
    if (!platformProgramFilePath(path)) {
        path = "/proc/self/exe";
    }
    char configure[] = "/c";
    char* const argv[] = {path.data(), configure, nullptr};
    return spawnDetached(path.c_str(), argv);
}

bool platformOpenSaverConfiguration(const char* saverFileName) {
    // "Kestrova.scr" is the saver program "kestrova" in the folder of the running program.
    std::string name = saverFileName;
    const size_t extension = name.rfind(".scr");
    if (extension != std::string::npos && extension + 4 == name.size()) {
        name.resize(extension);
    }
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string path;
    if (name.empty() || name.find('/') != std::string::npos || !platformProgramFilePath(path)) {
        return false;
    }
    path.resize(path.rfind('/') + 1);
    path += name;
    char configure[] = "/c";
    char* const argv[] = {path.data(), configure, nullptr};
    return spawnDetached(path.c_str(), argv);
}

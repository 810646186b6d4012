/*
 * Runs the saver as a child process and remembers its pid. The program is chosen once, at
 * construction; start() returns as soon as the child is spawned, and running() stays true until
 * reap() has collected that child.
 */
#include "platform/idle/saver_launcher.h"

#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

SaverLauncher::SaverLauncher() {
    if (const char* chosen = std::getenv("KESTROVA_IDLE_SAVER");
        chosen != nullptr && chosen[0] != '\0') {
        program_ = chosen;
    } else if (platformProgramFilePath(program_)) {
        // Keeps the folder with its slash: "/opt/a/watcher" becomes "/opt/a/", then
        // "/opt/a/kestrova".
        program_.erase(program_.rfind('/') + 1);
        program_ += "kestrova";
    } else {
        program_ = "kestrova";
    }
}

bool SaverLauncher::start() {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The watcher takes its signals through a descriptor, so it holds them back; the saver gets
    // them as usual (its stop signals end it through its teardown).
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag posix_spawn ignores the mask set above, and the child inherits the
    // watcher's blocked signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* const argv[] = {program_.data(), const_cast<char*>("/s"), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, program_.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr, "kestrova-idle: cannot start %s\n", program_.c_str());
        return false;
    }
    child_ = child;
    return true;
}

void SaverLauncher::reap() {
    int status = 0;
    pid_t ended = 0;
    // Several ended children can share one SIGCHLD, so this loops until none is left to collect.
    while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
        if (ended == child_) {
            child_ = -1;
        }
    }
}

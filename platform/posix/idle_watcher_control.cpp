#include "platform/posix/idle_watcher_control.h"

#include "platform/platform.h"
#include "platform/posix/instance_lock_path.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// How long stopIdleWatcher waits for the watcher to go, and how often it looks.
constexpr int kStopWaitMilliseconds = 3000;
constexpr int kStopPollMilliseconds = 10;

int readPid(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return 0;
    }
    char text[24] = {};
    const ssize_t length = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (length <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && pid < 0x7fffffff && (*end == '\n' || *end == '\0') ? static_cast<int>(pid)
                                                                         : 0;
}

bool signalWatcher(int number) {
    int pid = 0;
    if (!idleWatcherRunning(&pid) || pid == 0) {
        return false;
    }
    return kill(pid, number) == 0;
}

void pause(int milliseconds) {
    timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace

std::string idleWatcherLockPath() {
    return instanceLockPath(kIdleWatcherLockName);
}

bool idleWatcherRunning(int* pid) {
    const std::string path = idleWatcherLockPath();
    const bool running = instanceLockHeld(path);
    if (pid != nullptr) {
        *pid = running ? readPid(path) : 0;
    }
    return running;
}

bool startIdleWatcher() {
    std::string program;
    if (!platformProgramFilePath(program)) {
        return false;
    }
    program.erase(program.rfind('/') + 1);
    program += kIdleWatcherProgram;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int stream = 0; stream <= 2; ++stream) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                         stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Nothing of the caller's (its own locks above all) stays open in the watcher.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Its own session, so that closing the caller's terminal does not end it, and the signals as
    // a fresh program has them (the caller may hold some back while it writes its settings).
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE}) {
        sigaddset(&defaults, number);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // --detach: the started process ends as soon as the watcher it leaves behind is set up, so the
    // caller reaps it here and the watcher belongs to no one but init.
    char* const argv[] = {program.data(), const_cast<char*>("--detach"), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return errno == ECHILD; // the caller reaps its children itself: it started
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool stopIdleWatcher() {
    if (!signalWatcher(SIGTERM)) {
        return !idleWatcherRunning();
    }
    // A short wait after the signal: the watcher ends at once, and nothing tells of a lock freed.
    for (int waited = 0; waited < kStopWaitMilliseconds; waited += kStopPollMilliseconds) {
        if (!idleWatcherRunning()) {
            return true;
        }
        pause(kStopPollMilliseconds);
    }
    return !idleWatcherRunning();
}

bool reloadIdleWatcher() {
    return signalWatcher(SIGHUP);
}

/*
 * Blocks four signals and reads them from a signalfd instead, so they arrive as data the caller
 * can wait for, not as interruptions. holdWatcherSignals must come first: until it succeeds,
 * takeWatcherSignal reports Nothing. A SIGTERM or SIGINT is also remembered, so that
 * endByWatcherSignal can later end the process by that same signal.
 */
#include "platform/idle/watcher_signals.h"

#include <csignal>
#include <initializer_list>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

int descriptor = -1;
int stopSignal = 0;

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) {
        sigaddset(&set, number);
    }
    return set;
}

} // namespace

bool holdWatcherSignals() {
    const sigset_t set = watchedSignals();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        return false;
    }
    descriptor = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    return descriptor >= 0;
}

int watcherSignalDescriptor() {
    return descriptor;
}

WatcherSignal takeWatcherSignal() {
    signalfd_siginfo info;
    if (descriptor < 0 || read(descriptor, &info, sizeof info) != sizeof info) {
        return WatcherSignal::Nothing;
    }
    switch (info.ssi_signo) {
    case SIGTERM:
    case SIGINT:
        stopSignal = static_cast<int>(info.ssi_signo);
        return WatcherSignal::Stop;
    case SIGHUP:
        return WatcherSignal::Reload;
    case SIGCHLD:
        return WatcherSignal::ChildEnded;
    default:
        return WatcherSignal::Nothing;
    }
}

void endByWatcherSignal() {
    if (stopSignal == 0) {
        return;
    }
    // The default action is restored and the signal unblocked before raise: a blocked signal would
    // only stay pending and the process would run on.
    signal(stopSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, stopSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(stopSignal);
}

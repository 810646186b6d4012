/*
 * Carries stop signals from a handler to ordinary code through a non-blocking pipe. The handler
 * writes the signal number, stopSignalArrived drains it into arrivedSignal, and endByStopSignal
 * raises that signal again. Installation must come first, since it makes the pipe.
 */
#include "platform/posix/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
int arrivedSignal = 0; // the first stop signal, 0 while none has come

// Keeps errno, because the interrupted code may be about to read it.
void onStopSignal(int number) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool installStopSignals() {
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal as well: ending without the teardown would leave power saving off.
    sigaction(SIGHUP, &action, nullptr);
    return true;
}

int stopSignalDescriptor() {
    return pipeEnds[0];
}

// Draining empties the pipe, but the first number stays: SIGINT (2) followed by SIGTERM (15)
// leaves 2.
bool stopSignalArrived() {
    char bytes[16];
    while (pipeEnds[0] >= 0 && read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        if (arrivedSignal == 0) {
            arrivedSignal = bytes[0];
        }
    }
    return arrivedSignal != 0;
}

void endByStopSignal() {
    if (!stopSignalArrived()) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(arrivedSignal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, arrivedSignal);
    // A blocked signal would stay pending, and raise would return.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(arrivedSignal);
}

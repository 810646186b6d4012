// kestrova-idle: starts the full-screen saver when the desktop says the user has been idle for
// IdleMinutes, then waits for the user to come back and counts again. It waits on the desktop's
// notifications alone (no timer of its own), so it costs nothing while the user works or is away.
#include "platform/idle/desktop_state.h"
#include "platform/idle/idle_minutes.h"
#include "platform/idle/mutter_idle_monitor.h"
#include "platform/idle/plasma_inhibition_end.h"
#include "platform/idle/saver_launcher.h"
#include "platform/idle/session_bus.h"
#include "platform/idle/watcher_lock.h"
#include "platform/idle/watcher_signals.h"
#include "platform/idle/wayland_idle.h"
#include "platform/idle/x11_sync_idle.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

constexpr char kUsage[] =
    "Usage: kestrova-idle [-h|--help]\n"
    "Starts the Kestrova screen saver (kestrova /s) when the user has been idle for the minutes\n"
    "chosen with `kestrova --idle MINUTES` (IdleMinutes in the settings, 10 when not set), then\n"
    "waits for the user to come back and counts again. It follows the desktop's own idle\n"
    "notifications (GNOME's idle monitor, the Wayland idle protocols, the X SYNC extension), so\n"
    "what keeps the desktop awake (a video playing, a locked screen) keeps the saver away.\n"
    "One runs per session; `kestrova --idle off` ends it. SIGHUP reads the minutes again.\n";

// With --detach (how kestrova starts the watcher) the first process waits on this pipe until the
// watcher it forked is set up, ends with the watcher's verdict, and leaves no child to its caller.
int starterPipe = -1;

// Passes the verdict to the waiting starter and closes the pipe. Only the first call does
// anything: afterwards, and in a run without --detach, starterPipe is -1.
void tellStarter(int status) {
    if (starterPipe >= 0) {
        const unsigned char byte = static_cast<unsigned char>(status);
        [[maybe_unused]] const ssize_t written = write(starterPipe, &byte, 1);
        close(starterPipe);
        starterPipe = -1;
    }
}

// Ends the watcher's start: the lock goes first, so that the starter finds no watcher once told.
int finish(int status) {
    releaseWatcherLock();
    tellStarter(status);
    return status;
}

// Forks and returns 0 in the child, which goes on as the watcher. The parent does not return from
// a successful fork: it waits for the verdict and exits with it. -1 means that no child was made,
// and the caller is still the first process.
int detach() {
    int ends[2];
    // O_CLOEXEC keeps the pipe out of programs started later; an inherited write end would leave
    // the starter waiting.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        close(ends[0]);
        starterPipe = ends[1];
        return 0; // the watcher goes on
    }
    // The parent has to close its copy of the write end, or read() would not see the end of the
    // pipe when the watcher dies without a verdict.
    close(ends[1]);
    unsigned char status = 1; // the watcher ended without a word
    // A read broken off by a signal is repeated. At the end of the pipe read() gives 0 and status
    // keeps its 1.
    while (read(ends[0], &status, 1) < 0 && errno == EINTR) {
    }
    // Leaves without exit handlers or stdio flushing, since that state was copied to the watcher
    // by the fork.
    _exit(status);
}

// Replaces Xlib's default handler, which would end the process on such an error.
int ignoreXError(Display*, XErrorEvent*) {
    return 0; // a window gone while it was looked at
}

// Xlib ends the program itself if this handler returns, so it exits here with a message and status
// 0.
int xConnectionLost(Display*) {
    std::fprintf(stderr, "kestrova-idle: the X server went away; ending\n");
    std::exit(0);
}

// A variable set to an empty text counts as not set.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// The desktop's mechanism, in the order of the desktops that offer more than one.
std::unique_ptr<IdleSource> chooseSource(SessionBus& bus, std::string& missing) {
    // Each mechanism that cannot be used adds its reason to missing, which watch() prints if none
    // is left.
    if (auto monitor = connectMutterIdleMonitor(bus)) {
        return monitor;
    }
    missing = bus.connected() ? "no GNOME idle monitor on the session bus"
                              : "no session bus (for GNOME's idle monitor)";
    // Comes before X11 because a Wayland session often names DISPLAY too, for Xwayland. The
    // answered flag tells a compositor without the protocol from no compositor at all.
    if (named("WAYLAND_DISPLAY")) {
        bool answered = false;
        if (auto wayland = connectWaylandIdle(answered)) {
            return wayland;
        }
        missing += answered ? ", a Wayland compositor without an idle protocol "
                              "(ext_idle_notifier_v1 or org_kde_kwin_idle)"
                            : ", no Wayland compositor answering on WAYLAND_DISPLAY";
    } else {
        missing += ", no Wayland display named";
    }
    if (named("DISPLAY")) {
        bool opened = false;
        if (auto x11 = connectX11SyncIdle(opened)) {
            return x11;
        }
        missing += opened ? ", an X server without the SYNC extension's IDLETIME counter"
                          : ", no X server answering on DISPLAY";
    } else {
        missing += ", no X display named";
    }
    return nullptr;
}

// Where another program already runs the session's screen saver, a second would fight it.
const char* otherScreenSaver(SessionBus& bus, bool xSession) {
    if (mateScreenSaverRuns(bus)) {
        return "MATE's screen saver";
    }
    // Asked only in a pure X session, where DISPLAY is set and WAYLAND_DISPLAY is not.
    if (xSession && xscreensaverRunsOnDisplay()) {
        return "XScreenSaver";
    }
    return nullptr;
}

// watch() recognises this reason by its address, not its text, so keptAway has to return this very
// array.
constexpr char kPlasmaInhibits[] = "an application inhibits the screen saver";

// Why the saver should not start now, or null when it may.
const char* keptAway(SessionBus& bus, const SaverLauncher& launcher) {
    // The tests run in order and the first hit is the reason given. Plasma's inhibition comes
    // last, so it is named only when neither a running saver nor a lock applies.
    if (launcher.running() || kestrovaSaverRunning()) {
        return "the saver already runs";
    }
    if (screenLocked(bus)) {
        return "the screen is locked";
    }
    if (plasmaInhibitsScreenSaving(bus)) {
        return kPlasmaInhibits;
    }
    return nullptr;
}

// Sets the watcher up and then runs its loop. Until tellStarter(0), each way out goes through
// finish(), so the lock is released and a waiting starter gets the exit status; after that the
// starter is gone and the loop returns plainly. Status 2 stands for unusable minutes, 1 for a
// failure, and 0 also for cases where no watcher is needed, such as one already running.
int watch() {
    // Comes before the lock: once others can find this process through it, its signals are already
    // held for the loop.
    if (!holdWatcherSignals()) {
        std::fprintf(stderr, "kestrova-idle: cannot take its signals\n");
        return finish(1);
    }
    int holder = 0;
    const WatcherLock lock = takeWatcherLock(holder);
    if (lock == WatcherLock::Unavailable) {
        return finish(1);
    }
    if (lock == WatcherLock::HeldByOther) {
        if (holder != 0) {
            std::fprintf(stderr, "kestrova-idle: already running (pid %d)\n", holder);
        } else {
            std::fprintf(stderr, "kestrova-idle: already running\n");
        }
        return finish(0);
    }
    IdleWait wait = readIdleWait();
    if (!wait.valid) {
        std::fprintf(stderr, "kestrova-idle: %s\n", wait.problem.c_str());
        return finish(2);
    }
    // Installed before the steps below that may talk to an X server; both handlers hold for the
    // whole process.
    XSetErrorHandler(ignoreXError);
    XSetIOErrorHandler(xConnectionLost);

    SessionBus bus;
    // No session bus is not the end: chooseSource notes it and goes on to Wayland and X11.
    bus.connect();
    const bool xSession = named("DISPLAY") && !named("WAYLAND_DISPLAY");
    if (const char* other = otherScreenSaver(bus, xSession)) {
        std::fprintf(stderr,
                     "kestrova-idle: %s runs this session's screen saver; choose Kestrova there. "
                     "Not watching.\n",
                     other);
        return finish(0);
    }
    std::string missing;
    std::unique_ptr<IdleSource> source = chooseSource(bus, missing);
    if (source == nullptr) {
        std::fprintf(stderr,
                     "kestrova-idle: nothing here tells when the user is idle (%s). Start "
                     "`kestrova /s` from the desktop's own idle tool instead (swayidle, xss-lock, "
                     "XScreenSaver).\n",
                     missing.c_str());
        return finish(1);
    }
    // Armed before the starter is told, so a status of 0 means that the idle watch is really set.
    if (!source->arm(wait.milliseconds)) {
        std::fprintf(stderr, "kestrova-idle: %s refused the idle watch\n", source->name());
        return finish(1);
    }
    std::fprintf(stderr, "kestrova-idle: watching through %s\n", source->name());
    tellStarter(0);

    SaverLauncher launcher;
    std::vector<IdleChange> changes;
    PlasmaInhibitionEnd inhibitionEnd(bus);
    // GNOME's monitor reads the same connection; Plasma's agent is not on GNOME's bus anyway.
    const bool sourceOnBus = bus.connected() && source->descriptor() == bus.descriptor();
    for (;;) {
        // Sends requests still in the buffer, such as a fresh arm(). Left there, they could not be
        // answered while poll() sleeps.
        if (!source->flush()) {
            break;
        }
        pollfd waits[3] = {{watcherSignalDescriptor(), POLLIN, 0},
                           {source->descriptor(), POLLIN, 0},
                           {inhibitionEnd.descriptor(), POLLIN, 0}};
        // Events already read from a connection no longer make its descriptor readable, so poll()
        // would sleep on them. With something queued poll() is skipped; revents then stays 0 as
        // initialised, and the two flags stand in for it in the tests below.
        const bool sourceQueued = source->hasQueued();
        const bool busQueued = inhibitionEnd.hasQueued();
        if (!sourceQueued && !busQueued && poll(waits, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        switch (takeWatcherSignal()) {
        case WatcherSignal::Stop:
            source.reset(); // its watches go with the connection
            endByWatcherSignal();
            return 0;
        case WatcherSignal::Reload:
            wait = readIdleWait();
            if (!wait.valid) {
                std::fprintf(stderr, "kestrova-idle: %s\n", wait.problem.c_str());
                return 2;
            }
            // The source is armed afresh with the new minutes, so waiting for an inhibition to end
            // is given up.
            inhibitionEnd.stop();
            if (!source->arm(wait.milliseconds)) {
                std::fprintf(stderr, "kestrova-idle: %s refused the idle watch\n", source->name());
                return 1;
            }
            // Goes back to the top of the for loop. Input that arrived together with the signal is
            // still unread and is found by the next round.
            continue;
        case WatcherSignal::ChildEnded:
            launcher.reap();
            // Leaves the switch only: the same wake-up may also have brought events, which are
            // handled below.
            break;
        case WatcherSignal::Nothing:
            break;
        }
        // The inhibition is over, but the idle notice it held back is already used up. Arming
        // again starts a new count of the full wait.
        if ((busQueued || waits[2].revents != 0) && inhibitionEnd.ended() &&
            !source->arm(wait.milliseconds)) {
            std::fprintf(stderr, "kestrova-idle: %s refused the idle watch\n", source->name());
            return 1;
        }
        if (!sourceQueued && waits[1].revents == 0) {
            continue;
        }
        changes.clear();
        const bool alive = source->dispatch(changes);
        // Changes are handled in the order they came, and also when dispatch() has just reported
        // the end of the connection; alive is tested after them.
        for (IdleChange change : changes) {
            if (change != IdleChange::Idle) {
                inhibitionEnd.stop(); // the user is back: the usual count
                continue;
            }
            // Asked again at each idle notice, since such a saver may have started after this
            // watcher.
            if (const char* other = otherScreenSaver(bus, xSession)) {
                std::fprintf(stderr,
                             "kestrova-idle: %s now runs this session's screen saver; ending\n",
                             other);
                return 0;
            }
            if (const char* reason = keptAway(bus, launcher)) {
                std::fprintf(stderr, "kestrova-idle: idle, but %s: no saver this time\n", reason);
                // Only Plasma's inhibition is watched for its end. After any other reason the next
                // attempt comes with the next idle notice.
                if (reason == kPlasmaInhibits && !sourceOnBus) {
                    inhibitionEnd.start();
                }
            } else {
                launcher.start();
            }
        }
        if (!alive) {
            break;
        }
    }
    // Reached by the breaks out of the loop: a failed flush, a failed poll() or a source that is
    // no longer alive.
    std::fprintf(stderr, "kestrova-idle: the connection to %s went away; ending\n", source->name());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool detached = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--detach") == 0) {
            detached = true;
            continue;
        }
        std::fprintf(stderr, "kestrova-idle: unknown argument \"%s\"\n%s", argv[i], kUsage);
        return 2;
    }
    // Forks before watch() takes the lock or opens any connection, so these belong to the watcher
    // alone. With --detach only the child gets past this line; the starter ends inside detach().
    if (detached && detach() != 0) {
        std::fprintf(stderr, "kestrova-idle: cannot start in the background\n");
        return 1;
    }
    return watch();
}

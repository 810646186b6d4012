// The idle watcher (kestrova-idle, beside kestrova) seen from the programs that turn it on and
// off: the saver's --idle switch and the settings sheet. One watcher runs per user session; it
// holds an flock on a file in $XDG_RUNTIME_DIR (else the temp folder, per user) that holds its pid.
#pragma once

#include <string>

// The watcher's program name and the name of its single-instance lock.
constexpr const char kIdleWatcherProgram[] = "kestrova-idle";
constexpr const char kIdleWatcherLockName[] = "Tavrenith Kestrova Idle Watcher";

// The file the running watcher locks and writes its pid into.
std::string idleWatcherLockPath();

// Whether a watcher runs in this session (its lock is held); its pid in `pid` when given (0 when
// the file does not tell it yet). Makes no file.
bool idleWatcherRunning(int* pid = nullptr);

// Starts kestrova-idle from this program's folder, detached: a session of its own, standard input
// and output on /dev/null, never a child left for the caller to reap. Returns once the watcher
// watches (or found one already running, or found the session's own screen saver in charge); false
// when it could not be started or refused to watch (bad IdleMinutes, no mechanism on this desktop).
bool startIdleWatcher();

// Ends the running watcher (SIGTERM) and waits, a few seconds at most, until its lock is free.
// True when none runs afterwards (also when none ran).
bool stopIdleWatcher();

// Asks the running watcher to read IdleMinutes again and count anew (SIGHUP). False when none
// runs.
bool reloadIdleWatcher();

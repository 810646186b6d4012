// One watcher per user session: the watcher's instance lock, which holds its pid for the programs
// that stop or reload it (platform/posix/idle_watcher_control.h).
#pragma once

enum class WatcherLock {
    Taken,       // this process's pid is in the file; the lock goes with the process
    HeldByOther, // another watcher runs: its pid in `holder` (0 when unknown)
    Unavailable, // the file cannot be made or opened
};
WatcherLock takeWatcherLock(int& holder);

// Gives the lock back before the watcher ends (so that whoever waits on its end finds it free).
void releaseWatcherLock();

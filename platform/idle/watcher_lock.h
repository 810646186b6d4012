// One watcher per user session: the watcher's instance lock, which holds its pid for the programs
// that stop or reload it (platform/posix/idle_watcher_control.h).
#pragma once

// Takes the lock and writes this process's pid into its file; the lock goes with the process.
// False when another watcher holds it: its pid in `holder` (0 when unknown).
bool takeWatcherLock(int& holder);

// The watcher's signals, taken through a descriptor that its wait includes: SIGTERM and SIGINT end
// it (and then the process ends by that signal, as its parent expects of a stop), SIGHUP reads the
// minutes again, SIGCHLD says the saver has ended.
#pragma once

enum class WatcherSignal { Nothing, Stop, Reload, ChildEnded };

// Holds the signals back and opens their descriptor; false when it cannot be opened.
bool holdWatcherSignals();
int watcherSignalDescriptor();
// The next signal that has come, without waiting; Nothing when none has.
WatcherSignal takeWatcherSignal();
// After a Stop: ends the process by the signal that asked for it.
void endByWatcherSignal();

// SIGTERM, SIGINT and SIGHUP (how XScreenSaver, an idle tool and a terminal end a saver) become a
// readable byte on a pipe, so the frame loop ends the saver through its ordinary teardown. The
// handler does nothing else. After the teardown the process ends by that same signal, as its parent
// expects.
#pragma once

// Installs the handlers; false when the pipe cannot be made.
bool installStopSignals();
// A descriptor that becomes readable once a stop signal has arrived.
int stopSignalDescriptor();
// True once a stop signal has arrived (reads the pipe without waiting).
bool stopSignalArrived();
// After the teardown: when a stop signal ended the saver, restores its default action and raises
// it, so the process ends by that signal. Returns when none has arrived.
void endByStopSignal();

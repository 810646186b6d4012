// SIGTERM, SIGINT and SIGHUP (how XScreenSaver and a terminal end a saver) become a readable byte
// on a pipe, so the frame loop ends the saver through its ordinary teardown. The handler does
// nothing else.
#pragma once

// Installs the handlers; false when the pipe cannot be made.
bool installStopSignals();
// A descriptor that becomes readable once a stop signal has arrived.
int stopSignalDescriptor();
// True once a stop signal has arrived (reads the pipe without waiting).
bool stopSignalArrived();

// The saver's teardown on X, for however far its start-up got: the same steps in the same order
// whether a close request, a stop signal in the frame loop or one during a message ends the run.
#pragma once

// Deletes the scene, the font lists and the worker (when the GL start-up ran), releases the
// context, gives back monitor power saving, destroys the windows this program made and closes the
// display connection. Does nothing without a display connection.
void tearDownSaver();

// Where the frame loop cannot be reached (a message waits to be seen): when a stop signal has
// arrived, tears down what was set up and ends the process by that signal; else returns.
void endSaverIfStopSignalArrived();

// The saver's frame loop on Wayland: the scene is drawn once a frame into the virtual screen's
// picture, when the primary output's frame callback asks for one (none while it is off or hidden),
// and each output shows its rectangle of the latest picture when its own callback has come. The
// compositor's events in between turn into host events, until something asks the saver to close.
#pragma once

// Runs until a close request or a stop signal. A lost compositor ends the process.
void runWaylandSaverLoop();

// Asks the loop to end after the current frame (platformRequestClose).
void requestWaylandSaverClose();

// Sleeps until the compositor or a stop signal has something to say, then takes the events.
void waitForWaylandEvents();

// The saver's frame loop on Wayland: a frame whenever the compositor asks for one with a frame
// callback (none while the output is off or the surface hidden), the compositor's events in
// between turned into host events, until something asks the saver to close.
#pragma once

// Runs until a close request or a stop signal. A lost compositor ends the process.
void runWaylandSaverLoop();

// Asks the loop to end after the current frame (platformRequestClose).
void requestWaylandSaverClose();

// Before the scene's surface is destroyed: stops drawing into it.
void sceneSurfaceGoing();

// The saver's message loop on X: one frame after another while the window can be seen, the X
// events in between turned into host events, until something asks the saver to close.
#pragma once

// Runs until a close request, a stop signal or the loss of the window.
void runSaverLoop();

// Asks the loop to end after the current frame (platformRequestClose).
void requestSaverClose();

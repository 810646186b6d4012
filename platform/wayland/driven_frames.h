// For the tests only: KESTROVA_TEST_FRAMES=N:MS runs the saver on driven time from zero, each
// frame MS milliseconds after the one before, with the cloud worker's picture waited for before
// each frame, as kestrova-render does; after N frames it draws no more and holds the last one on
// the screen, so that a capture can be compared with kestrova-render's frame N.
#pragma once

// Reads the variable; true when it asks for driven frames. Call before the saver window is made.
bool startDrivenFrames();
// Whether another frame is to be drawn; moves driven time on to it.
bool nextDrivenFrame();

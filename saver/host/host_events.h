// The events a platform's window code reports to the portable host. The start-up order, the input
// rules and the teardown order live behind these calls, written once for every platform.
#pragma once

#include <cstdint>

// ---- GL window (the child that owns the context) ----

// The GL context is current: records the driver's limits and starts the frame clock.
void hostGlWindowCreated(bool hardwareAccelerated);
// Stores the size, resizes the camera, sets the viewport and runs the GL start-up (once).
void hostGlWindowSized(int width, int height);
// One frame: clock tick, update, draw. The platform swaps buffers afterwards.
void hostPaint();
// First part of the teardown, with the context still current: scene objects, font lists, worker.
void hostGlWindowDestroying();
// Last part of the teardown, once the GL context is released: gives back the monitor power-saving
// modes that the saver window's start-up switched off.
void hostGlContextReleased();

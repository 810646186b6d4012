// The OpenGL child window: covers the saver window's client area, owns the GL context (made on the
// saver window's device context), draws one frame per paint and tears everything down when it is
// destroyed.
#pragma once

// Registers the child class and makes the window; its creation and first size message run the
// whole GL start-up before this returns. A failure ends the program through the API check.
void createGlWindow();

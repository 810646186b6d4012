// The OpenGL child window: covers the saver window's client area, owns the GL context (made on its
// own device context; under Wine on the saver window's, see gl_device_choice.h), draws one frame
// per paint and tears everything down when it is destroyed.
#pragma once

// Registers the child class and makes the window; its creation and first size message run the
// whole GL start-up before this returns. A failure ends the program through the API check.
void createGlWindow();
// After the message loop: a GL window still there is destroyed, so that its teardown always runs.
// When the preview's host belongs to another program, that program destroys the preview and the
// GL window by messages of its own, and the saver window's quit may end the loop before the GL
// window's message has come.
void endGlWindowAfterLoop();

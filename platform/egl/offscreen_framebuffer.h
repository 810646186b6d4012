// A framebuffer object drawn into in place of a window: colour of 8 bits a channel and a 24-bit
// depth buffer, as a window of the saver has. The offscreen renderer draws its whole picture
// there, the Wayland host the picture of all its outputs.
#pragma once

struct OffscreenFramebuffer {
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depth = 0;
};

// Makes `made` at `width` x `height` in the current context, bound for drawing and reading.
// Returns glCheckFramebufferStatus's answer (GL_FRAMEBUFFER_COMPLETE when it can be drawn into).
unsigned makeOffscreenFramebuffer(int width, int height, OffscreenFramebuffer& made);

// Deletes what makeOffscreenFramebuffer made (nothing when it made nothing) and binds the window's
// framebuffer again.
void deleteOffscreenFramebuffer(OffscreenFramebuffer& made);

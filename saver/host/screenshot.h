// F5 in the running saver: the picture as a numbered, uncompressed 24-bit BMP file
// ("ksv_screenshot_000.bmp", ...) beside the program, then a beep.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Asks for a screenshot of the next frame: the host takes it at the end of that frame, before the
// buffers are swapped, so the file shows the frame just drawn (from the back buffer).
void requestScreenshot();
// Called by the host after each frame's draw; takes one screenshot for each request since the
// last frame (F5 pressed twice quickly gives two files and two beeps).
void takeRequestedScreenshot();

// Writes the next free numbered file from the current framebuffer, sized like the primary
// display, and beeps whether or not the file could be written. The file goes into the program's
// folder; when that folder cannot be written (an installed program), into the folder that was
// current before.
void takeScreenshot();

enum class ScreenshotWrite {
    Written,
    NoPixelBuffer, // the picture does not fit in memory (or is empty): nothing was opened
    NoFile,        // the file could not be created
};
// Writes the BMP file from the current framebuffer's default read buffer. Nothing is left behind
// when the pixel buffer or the file cannot be made.
ScreenshotWrite writeScreenshotBmp(int width, int height, const char* fileName);

// The length in bytes of one stored pixel row: three bytes a pixel, padded to a multiple of 4.
int32_t screenshotRowBytes(int32_t width);
// The 14-byte file header followed by the 40-byte info header.
std::array<uint8_t, 54> screenshotBmpHeader(int32_t width, int32_t height);

// The next name from the process-wide counter that no file in the current directory has yet;
// the counter moves past every name tried.
std::string nextFreeScreenshotName();
// Starts the numbering again from 0 (for tests; the program never resets it).
void resetScreenshotCounter();

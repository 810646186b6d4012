// Whether the program runs under Wine, where a few things must go another way than Windows
// documents (see gl_device_choice.h and preview_placement.h), and the test switch that makes it
// run as on Windows there all the same.
#pragma once

// Looked up at run time: on Windows the export is missing and nothing links against it.
bool underWine();

// Test switch, read under Wine only: KESTROVA_TEST_WINDOWS_WAY_FRAMES names a file. The program
// then draws as on Windows (GL child with its own device context, preview as a child of its
// host) and, since Wine keeps that picture off the screen, writes the frame it has just drawn to
// that file as a BMP, about twice a second. Null when the switch is not given.
const char* windowsWayFrameFile();

// What the saver is asked to do, read from its command line: the screen saver switches (/s, /p,
// /l, /c, /a) and the conventions of XScreenSaver hacks (-root, -window-id, XSCREENSAVER_WINDOW).
#pragma once

#include <cstdint>

enum class SaverMode {
    Configure,    // no switch, or /c[:ID]
    FullScreen,   // /s
    Preview,      // /p ID or /l ID: the small picture inside a settings window
    Embedded,     // -window-id ID: the running saver inside a window someone else made
    XScreenSaver, // -root or XSCREENSAVER_WINDOW: a hack drawing into the given window
    Password,     // /a: the change-password dialog, which this system does not have
    Invalid,      // any other switch
};

struct SaverCommand {
    SaverMode mode = SaverMode::Invalid;
    // The window to draw in (Preview, Embedded, XScreenSaver) or the configuration's parent;
    // 0 when none was given or the id cannot be read (no window has it).
    uint64_t window = 0;
    // XScreenSaver mode without XSCREENSAVER_WINDOW: draw on the screen's root window.
    bool rootWindow = false;
};

// `args` are the arguments after the program name; `xscreensaverWindow` is the value of the
// XSCREENSAVER_WINDOW variable, or null when it is not set.
SaverCommand parseSaverCommand(int argc, const char* const* args, const char* xscreensaverWindow);

// A window id in decimal or with a 0x prefix in hexadecimal, read up to the first character that
// is not a digit; 0 when there is no digit or the number does not fit 32 bits.
uint64_t parseWindowId(const char* text);

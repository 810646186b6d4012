// The Linux saver is three programs side by side: kestrova (X11), kestrova-wayland and
// kestrova-settings. Each runs another in its own place, with the same command line, where that
// one does the work; the switches below say which window system a run wants.
#pragma once

#include <string>
#include <vector>

struct HostSwitches {
    bool x11 = false;       // --x11: the X11 host, also on a Wayland session
    bool wayland = false;   // --wayland: the Wayland host, also where X11 is at hand
    bool wallpaper = false; // --wallpaper: the Wayland host, on the desktop's background

    bool any() const { return x11 || wayland || wallpaper; }
};

// Whether the command line asks for the usage text (-h, --help).
bool asksForUsage(const std::vector<const char*>& args);

// Takes the host switches out of `args`, leaving the others in their order.
HostSwitches takeHostSwitches(std::vector<const char*>& args);

// Whether the session is a Wayland one: $WAYLAND_DISPLAY is set.
bool onWaylandSession();
// Whether an X display is at hand: $DISPLAY is set.
bool xDisplayNamed();

// The path of the program `name` in this program's folder.
std::string programBesideThisOne(const char* name);

enum class HostSwitchesPassed { Yes, No };

// Runs the program `name` from this program's folder in this process's place, with `argv` (the
// host switches left out when `passed` says No: the settings sheet knows none) and `extraSwitch`
// (when not null) after it. Returns 1 only when it could not be started, after saying so on
// standard error; `what` names the program there.
int runBesideProgram(const char* name, const char* what, char** argv,
                     const char* extraSwitch = nullptr,
                     HostSwitchesPassed passed = HostSwitchesPassed::Yes);

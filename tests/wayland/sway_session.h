// A headless sway of the tests' own, run (like every client in it) as the unprivileged user that
// tests/x11/xscreensaver_user.h names, since sway refuses to run as root: outputs drawn in memory
// by pixman, no input devices (wtype and the virtual pointer tool make them), optionally Xwayland.
// Captures are what the outputs show, read back with grim.
#pragma once

#include "tests/x11/x_session.h"

#include <cstdint>
#include <string>
#include <vector>

struct SwayOptions {
    int width = 1280; // of HEADLESS-1, and of outputs added later
    int height = 720;
    // The desktop's background colour, 0xRRGGBB, drawn by swaybg on the background layer.
    uint32_t background = 0x3060a0;
    // false: no swaybg (it would hide other background-layer surfaces made after it); the outputs
    // show sway's own clear colour.
    bool swaybg = true;
    bool xwayland = false;
    // Headless outputs at the start: 0 starts with none (swaymsg create_output adds them).
    int outputs = 1;
};

// A PNG read into 0xRRGGBB pixels, row by row; empty when it cannot be read.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int column, int row) const {
        return rgb[static_cast<size_t>(row) * static_cast<size_t>(width) +
                   static_cast<size_t>(column)];
    }
    // How many pixels have this colour.
    int count(uint32_t colour) const;
};
Capture readPng(const std::string& path);

class SwaySession {
  public:
    explicit SwaySession(const SwayOptions& options = {});
    ~SwaySession(); // ends the clients it started, then sway
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Whether sway answers on its IPC socket (and Xwayland has a display, when asked for).
    bool ready() const { return ready_; }
    const SwayOptions& options() const { return options_; }
    // The session's folder (logs, captures; passable by the sway user).
    const std::string& folder() const { return folder_; }
    // WAYLAND_DISPLAY, e.g. "wayland-1", and Xwayland's DISPLAY (empty without Xwayland).
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    const std::string& xDisplay() const { return xDisplay_; }
    // The clients' environment: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK, HOME, XDG_CONFIG_HOME
    // and (with Xwayland) DISPLAY, with these NAME=VALUE pairs in place of those of the same name.
    std::vector<std::string> environment(const std::vector<std::string>& overrides = {}) const;

    // Copies of kestrova, kestrova-wayland and kestrova-settings in a folder of the sway user
    // (screenshots are written beside the program), and the copy of `name`.
    std::string programFolder() const;
    std::string programPath(const std::string& name = "kestrova") const;
    // The settings file the clients use, and a way to write it before a start.
    std::string settingsFile() const;
    void writeSettings(const std::string& valueLines) const;

    // Starts `argv` as the sway user in the session; its standard error goes to the session's
    // `<logName>.err`.
    bool start(ChildProcess& child, const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment = {},
               const std::string& logName = "client");
    // Runs a tool as the sway user and returns its exit status (-1: not started, -2: still running
    // after `milliseconds`); its standard output goes to `output` when given.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr,
            const std::vector<std::string>& extraEnvironment = {}, int milliseconds = 10000);
    int swaymsg(const std::vector<std::string>& args, std::string* output = nullptr);
    // What the outputs show (all of them side by side, or the one named) with grim.
    Capture capture(const std::string& output = "");
    // What a client wrote on standard error (see start).
    std::string log(const std::string& logName = "client") const;

    // Ends sway at once (SIGKILL), as a crash would.
    void killCompositor();

  private:
    bool waitForSockets();
    bool learnXDisplay();

    SwayOptions options_;
    bool ready_ = false;
    std::string folder_;
    std::string runtimeDir_;
    std::string home_;
    std::string swaySocket_;
    std::string waylandDisplay_;
    std::string xDisplay_;
    ChildProcess sway_;
};

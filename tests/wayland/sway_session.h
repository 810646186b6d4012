// A headless sway of the tests' own, run (like every client in it) as the unprivileged user that
// tests/x11/xscreensaver_user.h names, since sway refuses to run as root: outputs drawn in memory
// by pixman, no input devices (wtype and the virtual pointer tool make them), optionally Xwayland.
// Captures are what the outputs show, read back with grim.
#pragma once

#include "tests/wayland/compositor_user_session.h"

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
    // How many pixels of columns [left, right) and rows [top, bottom) are not black.
    int litIn(int left, int top, int right, int bottom) const;
    // ... of the middle half in each direction, where the saver's stars show.
    int litInTheMiddle() const {
        return litIn(width / 4, height / 4, width * 3 / 4, height * 3 / 4);
    }
};
Capture readPng(const std::string& path);

class SwaySession : public CompositorUserSession {
  public:
    explicit SwaySession(const SwayOptions& options = {});
    ~SwaySession() override; // ends the clients it started, then sway
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Whether sway answers on its IPC socket (and Xwayland has a display, when asked for).
    bool ready() const { return ready_; }
    const SwayOptions& options() const { return options_; }
    // WAYLAND_DISPLAY, e.g. "wayland-1", and Xwayland's DISPLAY (empty without Xwayland).
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    const std::string& xDisplay() const { return xDisplay_; }
    // The clients' environment: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK, HOME, XDG_CONFIG_HOME
    // and (with Xwayland) DISPLAY, with these NAME=VALUE pairs in place of those of the same name.
    std::vector<std::string>
    environment(const std::vector<std::string>& overrides = {}) const override;

    // Runs swaymsg with these arguments and returns its status; its answer goes to `output`.
    int swaymsg(const std::vector<std::string>& args, std::string* output = nullptr);
    // What the outputs show (all of them side by side, or the one named) with grim.
    Capture capture(const std::string& output = "");

    // Ends sway at once (SIGKILL), as a crash would.
    void killCompositor();

  private:
    bool waitForSockets();
    bool learnXDisplay();

    SwayOptions options_;
    bool ready_ = false;
    std::string swaySocket_;
    std::string waylandDisplay_;
    std::string xDisplay_;
    ChildProcess sway_;
};

// GNOME's compositor for tests: a headless mutter with one virtual monitor and its Xwayland, on a
// session bus of its own, in a folder of its own (its runtime folder, settings and log).
#pragma once

#include "tests/x11/x_session.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

class MutterSession {
  public:
    // Starts mutter and waits until its Xwayland answers.
    explicit MutterSession(int width = 1280, int height = 720);
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    bool ready() const { return display_ != nullptr; }
    // A connection of the test's own to the Xwayland server.
    Display* display() const { return display_; }
    const std::string& folder() const { return folder_; }
    // The session bus mutter runs on (for org.gnome.Mutter.RemoteDesktop, for example).
    const std::string& busAddress() const { return busAddress_; }
    // DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and XDG_CONFIG_HOME of the session,
    // with these NAME=VALUE pairs in place of (or beside) those of the same names.
    std::vector<std::string> environment(const std::vector<std::string>& overrides = {}) const;
    std::string log() const; // what mutter wrote

  private:
    std::string folder_;
    std::string displayName_;
    std::string waylandName_;
    std::string authority_;
    std::string busAddress_;
    ChildProcess mutter_;
    Display* display_ = nullptr;
};

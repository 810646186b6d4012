// KDE Plasma's compositor for tests: a headless KWin (a virtual output drawn with Mesa's software
// GL), optionally with Xwayland, on a session bus of its own, run (like every client in it) as
// the unprivileged user of tests/x11/xscreensaver_user.h. Input comes through KWin's fake-input
// protocol from one device made when the session starts, before any program under test; captures
// are what KWin shows, read through its ScreenShot2 D-Bus service.
#pragma once

#include "tests/wayland/sway_session.h" // Capture

#include <string>
#include <vector>

struct KwinOptions {
    int width = 1280;
    int height = 720;
    double scale = 1; // the output's pixels are its size times this
    bool xwayland = false;
};

// Evdev codes for the fake keyboard and pointer.
constexpr unsigned kKeyA = 30;
constexpr unsigned kButtonLeft = 0x110;

class KwinSession : public CompositorUserSession {
  public:
    explicit KwinSession(const KwinOptions& options = {});
    ~KwinSession() override; // ends the clients it started, then KWin and its bus
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;

    // Whether KWin runs, its fake input device is in place and (when asked for) Xwayland has a
    // display.
    bool ready() const { return ready_; }
    const KwinOptions& options() const { return options_; }
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    const std::string& xDisplay() const { return xDisplay_; }
    const std::string& busAddress() const { return busAddress_; }
    // The clients' environment: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, HOME,
    // XDG_CONFIG_HOME and (with Xwayland) DISPLAY, with these NAME=VALUE pairs in their place.
    std::vector<std::string>
    environment(const std::vector<std::string>& overrides = {}) const override;

    // What the output shows; empty when KWin could not be asked.
    Capture capture();

    // Input through the fake device; true once KWin has taken it.
    bool pressKey(unsigned code = kKeyA);
    bool click(unsigned button = kButtonLeft);
    bool moveBy(int dx, int dy);

    // What KWin and its Xwayland wrote.
    std::string kwinLog() const;

  private:
    bool learnSession();
    bool startFakeInput();
    bool sendInput(const std::string& command);
    std::string inputFifo() const;

    KwinOptions options_;
    bool ready_ = false;
    std::string waylandDisplay_;
    std::string xDisplay_;
    std::string busAddress_;
    ChildProcess kwin_;
    ChildProcess fakeInput_;
    int inputCommands_ = 0;
    int captures_ = 0;
};

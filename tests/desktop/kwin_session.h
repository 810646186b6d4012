// KDE Plasma's compositor for tests: a headless KWin (a virtual output drawn with Mesa's software
// GL), optionally with Xwayland, on a session bus of its own, run (like every client in it) as
// the unprivileged user of tests/x11/xscreensaver_user.h. Input comes through KWin's fake-input
// protocol from one device made when the session starts, before any program under test; captures
// are what KWin shows, read through its ScreenShot2 D-Bus service.
#pragma once

#include "tests/wayland/sway_session.h" // Capture
#include "tests/x11/x_session.h"

#include <string>
#include <vector>

struct KwinOptions {
    int width = 1280;
    int height = 720;
    bool xwayland = false;
};

// Evdev codes for the fake keyboard and pointer.
constexpr unsigned kKeyA = 30;
constexpr unsigned kButtonLeft = 0x110;

class KwinSession {
  public:
    explicit KwinSession(const KwinOptions& options = {});
    ~KwinSession(); // ends the clients it started, then KWin and its bus
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;

    // Whether KWin runs, its fake input device is in place and (when asked for) Xwayland has a
    // display.
    bool ready() const { return ready_; }
    const KwinOptions& options() const { return options_; }
    // The session's folder (logs, captures; passable by the KWin user).
    const std::string& folder() const { return folder_; }
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    const std::string& xDisplay() const { return xDisplay_; }
    const std::string& busAddress() const { return busAddress_; }
    // The clients' environment: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, HOME,
    // XDG_CONFIG_HOME and (with Xwayland) DISPLAY, with these NAME=VALUE pairs in their place.
    std::vector<std::string> environment(const std::vector<std::string>& overrides = {}) const;

    // Copies of kestrova, kestrova-wayland and kestrova-settings in a folder of the KWin user,
    // and the copy of `name`.
    std::string programFolder() const;
    std::string programPath(const std::string& name = "kestrova") const;
    std::string settingsFile() const;
    void writeSettings(const std::string& valueLines) const;

    // Starts `argv` as the KWin user in the session; its standard error goes to the session's
    // `<logName>.err`.
    bool start(ChildProcess& child, const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment = {},
               const std::string& logName = "client");
    // Runs a tool as the KWin user and returns its exit status (-1: not started, -2: still
    // running after `milliseconds`); its standard output goes to `output` when given.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr,
            const std::vector<std::string>& extraEnvironment = {}, int milliseconds = 10000);

    // What the output shows; empty when KWin could not be asked.
    Capture capture();

    // Input through the fake device; true once KWin has taken it.
    bool pressKey(unsigned code = kKeyA);
    bool click(unsigned button = kButtonLeft);
    bool moveBy(int dx, int dy);

    // What KWin and its Xwayland wrote, and what a client wrote on standard error (see start).
    std::string kwinLog() const;
    std::string log(const std::string& logName = "client") const;

  private:
    bool learnSession();
    bool startFakeInput();
    bool sendInput(const std::string& command);
    std::string inputFifo() const;

    KwinOptions options_;
    bool ready_ = false;
    std::string folder_;
    std::string runtimeDir_;
    std::string home_;
    std::string waylandDisplay_;
    std::string xDisplay_;
    std::string busAddress_;
    ChildProcess kwin_;
    ChildProcess fakeInput_;
    int inputCommands_ = 0;
    int captures_ = 0;
};

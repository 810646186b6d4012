// Input through GNOME's compositor as a remote desktop client sends it (the way GNOME's own
// remote desktop and accessibility tools do): a session of org.gnome.Mutter.RemoteDesktop, made
// and started at construction, whose virtual keyboard and pointer then live as long as the
// object. Mutter ends the session when the connection that made it goes.
#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;

// Evdev codes for the remote desktop's keyboard and pointer.
constexpr unsigned kRemoteKeyA = 30;
constexpr int kRemoteButtonLeft = 0x110;

class RemoteDesktopInput {
  public:
    // Connects to the session bus at `busAddress`, where mutter runs.
    explicit RemoteDesktopInput(const std::string& busAddress);
    ~RemoteDesktopInput(); // stops the session
    RemoteDesktopInput(const RemoteDesktopInput&) = delete;
    RemoteDesktopInput& operator=(const RemoteDesktopInput&) = delete;

    bool ready() const { return !session_.empty(); }
    // Why it is not ready, or why the last input failed.
    const std::string& error() const { return error_; }

    // Each is pressed and released; true once mutter took the calls.
    bool pressKey(unsigned evdevCode = kRemoteKeyA);
    bool click(int button = kRemoteButtonLeft);
    bool moveBy(double dx, double dy);

  private:
    bool call(const char* method, const char* signature, ...);

    GDBusConnection* bus_ = nullptr;
    std::string session_; // the session's object path
    std::string error_;
};

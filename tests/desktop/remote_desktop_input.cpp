/*
 * Drives mutter's remote desktop interface over a private D-Bus connection with blocking calls.
 * The constructor connects, creates a session and starts it; the input methods and the destructor
 * then go through one helper that calls a method on that session's object path. A non-empty path
 * marks a started session, and a failed step leaves its reason in the error text.
 */
#include "tests/desktop/remote_desktop_input.h"

#include <gio/gio.h>

#include <cstdarg>

namespace {

constexpr char kService[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int kCallMilliseconds = 10000;

// Takes ownership of the error and frees it, so the caller's pointer must not be read afterwards.
std::string takeMessage(GError* error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

} // namespace

RemoteDesktopInput::RemoteDesktopInput(const std::string& busAddress) {
    GError* error = nullptr;
    // The message bus flag makes GDBus register with the bus, which calls addressed to a service
    // name need.
    bus_ = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus_ == nullptr) {
        error_ = "no session bus: " + takeMessage(error);
        return;
    }
    GVariant* made = g_dbus_connection_call_sync(
        bus_, kService, "/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", nullptr,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, &error);
    if (made == nullptr) {
        error_ = "CreateSession: " + takeMessage(error);
        return;
    }
    const gchar* path = nullptr;
    // "&o" lends a pointer into the reply, so the path is copied before the reply is released.
    g_variant_get(made, "(&o)", &path);
    const std::string session = path;
    g_variant_unref(made);
    // Set before Start because call() sends to this path; cleared again if Start fails, so ready()
    // is false and no Stop is sent.
    session_ = session;
    if (!call("Start", "()")) {
        session_.clear();
    }
}

RemoteDesktopInput::~RemoteDesktopInput() {
    if (!session_.empty()) {
        call("Stop", "()");
    }
    if (bus_ != nullptr) {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
}

// The variadic arguments must match the GVariant signature exactly, as the compiler checks neither
// count nor types: "(ub)" reads an unsigned and a gboolean.
bool RemoteDesktopInput::call(const char* method, const char* signature, ...) {
    va_list arguments;
    va_start(arguments, signature);
    GVariant* parameters = g_variant_new_va(signature, nullptr, &arguments);
    va_end(arguments);
    GError* error = nullptr;
    // Consumes the floating parameters, so only the reply is released here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, session_.c_str(), kSessionInterface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, &error);
    if (reply == nullptr) {
        error_ = std::string(method) + ": " + takeMessage(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The release is sent only if the press succeeded.
bool RemoteDesktopInput::pressKey(unsigned evdevCode) {
    return ready() && call("NotifyKeyboardKeycode", "(ub)", evdevCode, TRUE) &&
           call("NotifyKeyboardKeycode", "(ub)", evdevCode, FALSE);
}

bool RemoteDesktopInput::click(int button) {
    return ready() && call("NotifyPointerButton", "(ib)", button, TRUE) &&
           call("NotifyPointerButton", "(ib)", button, FALSE);
}

bool RemoteDesktopInput::moveBy(double dx, double dy) {
    return ready() && call("NotifyPointerMotionRelative", "(dd)", dx, dy);
}

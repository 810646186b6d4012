// Input through GNOME's own input path: a session of mutter's RemoteDesktop service on the session
// bus, one key pressed and released (or the pointer moved), the session stopped.
// Usage: kestrova-test-remote-desktop-key [keysym]   (default: the letter a)
//        kestrova-test-remote-desktop-key --move DX DY
#include <dbus/dbus.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Set by main before the first call(), which sends every message over it. dbus_bus_get hands out
// libdbus's shared connection, which an application must not close.
DBusConnection* bus = nullptr;

// Calls a method with the arguments given after `method` (libdbus's type, pointer pairs).
DBusMessage* call(const char* path, const char* interface, const char* method, int firstType, ...) {
    DBusMessage* message =
        dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", path, interface, method);
    va_list arguments;
    va_start(arguments, firstType);
    // The list must end in DBUS_TYPE_INVALID; given as firstType it means no arguments, as for
    // Start. libdbus reads the values through pointers, so callers pass addresses of variables of
    // the exact width.
    dbus_message_append_args_valist(message, firstType, arguments);
    va_end(arguments);
    DBusError error;
    dbus_error_init(&error);
    // Waits up to 5 seconds. Null means an error, printed below; otherwise the caller owns the
    // reply and must unref it.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, 5000, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "remote key: %s failed: %s\n", method, error.message);
    }
    dbus_error_free(&error);
    dbus_message_unref(message);
    return reply;
}

} // namespace

int main(int argc, char** argv) {
    // Base 0 accepts both 0x61 and 97. For --move the parsed value is 0 and goes unused, as that
    // form sends no key.
    const dbus_uint32_t keysym =
        argc > 1 ? static_cast<dbus_uint32_t>(std::strtoul(argv[1], nullptr, 0)) : 0x61;
    DBusError error;
    dbus_error_init(&error);
    bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "remote key: no session bus\n");
        return 1;
    }
    DBusMessage* created = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                "CreateSession", DBUS_TYPE_INVALID);
    // Will point into the CreateSession reply, so `created` must stay referenced until the last
    // call that uses the path.
    const char* session = nullptr;
    if (created == nullptr || !dbus_message_get_args(created, nullptr, DBUS_TYPE_OBJECT_PATH,
                                                     &session, DBUS_TYPE_INVALID)) {
        return 1;
    }
    const char* interface = "org.gnome.Mutter.RemoteDesktop.Session";
    DBusMessage* started = call(session, interface, "Start", DBUS_TYPE_INVALID);
    bool typed = started != nullptr;
    if (started != nullptr) {
        dbus_message_unref(started);
        if (argc == 4 && std::strcmp(argv[1], "--move") == 0) {
            const double dx = std::atof(argv[2]);
            const double dy = std::atof(argv[3]);
            DBusMessage* moved =
                call(session, interface, "NotifyPointerMotionRelative", DBUS_TYPE_DOUBLE, &dx,
                     DBUS_TYPE_DOUBLE, &dy, DBUS_TYPE_INVALID);
            typed = moved != nullptr;
            if (moved != nullptr) {
                dbus_message_unref(moved);
            }
        }
        // The release is sent even if the press failed. The type matters: libdbus reads a boolean
        // argument as 32 bits, more than a C++ bool holds.
        for (dbus_bool_t pressed : {TRUE, FALSE}) {
            if (argc == 4) {
                break;
            }
            DBusMessage* key = call(session, interface, "NotifyKeyboardKeysym", DBUS_TYPE_UINT32,
                                    &keysym, DBUS_TYPE_BOOLEAN, &pressed, DBUS_TYPE_INVALID);
            typed = typed && key != nullptr;
            if (key != nullptr) {
                dbus_message_unref(key);
            }
        }
        // Sent whatever became of the input; a failure here is printed but leaves the exit status
        // alone.
        if (DBusMessage* stopped = call(session, interface, "Stop", DBUS_TYPE_INVALID)) {
            dbus_message_unref(stopped);
        }
    }
    dbus_message_unref(created);
    return typed ? 0 : 1;
}

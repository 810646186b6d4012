/*
 * Wraps one private libdbus connection to the session bus. connect() comes first; until it
 * succeeds, the queries and calls answer false or null without touching libdbus. askBoolean()
 * builds on nameHasOwner() and call(), and folds every failure into false, so its callers cannot
 * tell "no" from "could not ask".
 */
#include "platform/idle/session_bus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// A desktop service that does not answer within this bound is taken as absent.
constexpr int kCallMilliseconds = 2000;

bool sessionNamesABus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A set address is enough here; whether a bus answers there shows only when connect() tries
    // it.
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    // systemd's user bus: libdbus finds it there itself, and that is no autolaunch.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat place;
    return runtime != nullptr && runtime[0] == '/' &&
           stat((std::string(runtime) + "/bus").c_str(), &place) == 0 && S_ISSOCK(place.st_mode);
}

} // namespace

SessionBus::~SessionBus() {
    if (connection_ != nullptr) {
        // libdbus wants a private connection closed by its owner before the last reference goes;
        // unref alone does not close it.
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

bool SessionBus::connect() {
    if (!sessionNamesABus()) {
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    // Private, so closing it in the destructor cannot cut off other users of libdbus's shared
    // connection in this process.
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (connection_ == nullptr) {
        return false;
    }
    // A bus that goes away ends the watcher through its own loop, not through libdbus's exit().
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    return true;
}

int SessionBus::descriptor() const {
    int fd = -1;
    if (connection_ != nullptr) {
        dbus_connection_get_unix_fd(connection_, &fd);
    }
    return fd;
}

bool SessionBus::nameHasOwner(const char* name) {
    if (connection_ == nullptr) {
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(connection_, name, &error);
    dbus_error_free(&error);
    return owned;
}

// The message stays the caller's to unref, also when null comes back. A null message is accepted,
// so callers can pass on a failed allocation unchecked. An error reply from the service also comes
// back as null.
DBusMessage* SessionBus::call(DBusMessage* message) {
    if (connection_ == nullptr || message == nullptr) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection_, message, kCallMilliseconds, &error);
    dbus_error_free(&error);
    return reply;
}

bool SessionBus::askBoolean(const char* service, const char* path, const char* interface,
                            const char* method, const uint32_t* argument) {
    // A method call can make the bus start an absent service that is activatable. Asking for the
    // owner first avoids that, and the wait for an answer.
    if (connection_ == nullptr || !nameHasOwner(service)) {
        return false;
    }
    DBusMessage* message = dbus_message_new_method_call(service, path, interface, method);
    if (message != nullptr && argument != nullptr) {
        dbus_message_append_args(message, DBUS_TYPE_UINT32, argument, DBUS_TYPE_INVALID);
    }
    DBusMessage* reply = call(message);
    if (message != nullptr) {
        dbus_message_unref(message);
    }
    dbus_bool_t answer = FALSE;
    if (reply != nullptr) {
        DBusError error;
        dbus_error_init(&error);
        // A reply of another type counts as false.
        if (!dbus_message_get_args(reply, &error, DBUS_TYPE_BOOLEAN, &answer, DBUS_TYPE_INVALID)) {
            answer = FALSE;
        }
        dbus_error_free(&error);
        dbus_message_unref(reply);
    }
    return answer;
}

/*
 * Listens for changes in Plasma's inhibitions and reports when none holds back the screen saver
 * any more. start() adds the match rule, ended() reads the arrived messages and asks Plasma for
 * the present state, and stop() takes the rule away. After ended() has given true, start() is
 * needed before it can do so again.
 */
#include "platform/idle/plasma_inhibition_end.h"

#include "platform/idle/desktop_state.h"

namespace {

constexpr char kRule[] = "type='signal',interface='org.kde.Solid.PowerManagement.PolicyAgent',"
                         "member='InhibitionsChanged'";

} // namespace

bool PlasmaInhibitionEnd::start() {
    // A second start() adds no second rule: the bus counts equal rules, and the single removal in
    // stop() would leave one behind.
    if (listening_ || !bus_.connected()) {
        return listening_;
    }
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(bus_.connection(), kRule, &error);
    listening_ = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    return listening_;
}

void PlasmaInhibitionEnd::stop() {
    if (listening_) {
        dbus_bus_remove_match(bus_.connection(), kRule, nullptr);
        listening_ = false;
    }
}

int PlasmaInhibitionEnd::descriptor() const {
    int fd = -1;
    if (listening_) {
        dbus_connection_get_unix_fd(bus_.connection(), &fd);
    }
    return fd;
}

bool PlasmaInhibitionEnd::hasQueued() const {
    return listening_ &&
           dbus_connection_get_dispatch_status(bus_.connection()) == DBUS_DISPATCH_DATA_REMAINS;
}

bool PlasmaInhibitionEnd::ended() {
    if (!listening_) {
        return false;
    }
    if (!dbus_connection_read_write(bus_.connection(), 0)) {
        stop(); // the bus went: nothing more to hear
        return false;
    }
    bool changed = false;
    while (DBusMessage* message = dbus_connection_pop_message(bus_.connection())) {
        changed =
            changed || dbus_message_is_signal(message, "org.kde.Solid.PowerManagement.PolicyAgent",
                                              "InhibitionsChanged");
        dbus_message_unref(message);
    }
    // The signal tells only of a change, which may as well be a new inhibition, so the state is
    // asked for. While something still inhibits, listening goes on.
    if (!changed || plasmaInhibitsScreenSaving(bus_)) {
        return false;
    }
    stop();
    return true;
}

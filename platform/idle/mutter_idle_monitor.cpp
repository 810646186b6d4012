/*
 * Turns the firing of mutter's watches into Idle and Active changes. Connecting subscribes to the
 * signals, arm() places the idle watch, and dispatch() hands each arriving message to take(),
 * which compares the watch id with the two ids kept here. Once the idle watch fires, a user-active
 * watch is added to catch the return. An id of 0 means that no such watch is placed, and every
 * path that drops or fails to get a watch leaves 0 behind.
 */
#include "platform/idle/mutter_idle_monitor.h"

#include <cstring>

namespace {

constexpr char kPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char kInterface[] = "org.gnome.Mutter.IdleMonitor";

class MutterIdleMonitor final : public IdleSource {
  public:
    explicit MutterIdleMonitor(SessionBus& bus) : bus_(bus) {}

    bool listen() {
        DBusError error;
        dbus_error_init(&error);
        // Given an error to fill, libdbus waits for the bus to answer, so a refused rule is known
        // before the monitor is used.
        dbus_bus_add_match(bus_.connection(),
                           "type='signal',interface='org.gnome.Mutter.IdleMonitor',"
                           "member='WatchFired',path='/org/gnome/Mutter/IdleMonitor/Core'",
                           &error);
        // mutter gone (the session ends, or the shell restarts on Xorg) while the bus stays.
        dbus_bus_add_match(bus_.connection(),
                           "type='signal',sender='org.freedesktop.DBus',"
                           "member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
                           &error);
        const bool listening = !dbus_error_is_set(&error);
        dbus_error_free(&error);
        return listening;
    }

    const char* name() const override {
        return "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)";
    }
    int descriptor() const override {
        int fd = -1;
        dbus_connection_get_unix_fd(bus_.connection(), &fd);
        return fd;
    }
    bool flush() override {
        dbus_connection_flush(bus_.connection());
        return dbus_connection_get_is_connected(bus_.connection());
    }
    // A blocking call such as the one in addWatch() can read signals off the socket while it waits
    // for its reply. They then sit in libdbus's queue, where a wait on the descriptor would not
    // notice them.
    bool hasQueued() override {
        return dbus_connection_get_dispatch_status(bus_.connection()) == DBUS_DISPATCH_DATA_REMAINS;
    }
    bool dispatch(std::vector<IdleChange>& changes) override {
        // The timeout of 0 moves only what the socket can take or give at once, so this does not
        // block.
        if (!dbus_connection_read_write(bus_.connection(), 0)) {
            return false; // disconnected
        }
        // The queue is emptied in one go, as a single read can bring several messages. When one of
        // them ends the monitor, changes found before it are already in the list.
        while (DBusMessage* message = dbus_connection_pop_message(bus_.connection())) {
            const bool alive = take(message, changes);
            dbus_message_unref(message);
            if (!alive) {
                return false;
            }
        }
        return dbus_connection_get_is_connected(bus_.connection());
    }
    bool arm(uint32_t milliseconds) override {
        // Both old watches go before the new one is placed. A firing of theirs still in the queue
        // then carries an id that matches neither field, and take() passes over it.
        removeWatch(activeWatch_);
        removeWatch(idleWatch_);
        // The idle watch stays: mutter fires it each time the user has been idle that long.
        const dbus_uint64_t interval = milliseconds;
        idleWatch_ = addWatch("AddIdleWatch", &interval);
        return idleWatch_ != 0;
    }

  private:
    // False means that the monitor is lost, not that the message was of no interest: unrelated
    // messages give true.
    bool take(DBusMessage* message, std::vector<IdleChange>& changes) {
        // libdbus itself puts this signal in the queue when the connection drops; it does not come
        // from the bus.
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            return false;
        }
        if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
            const char* name = nullptr;
            const char* before = nullptr;
            const char* after = nullptr;
            // The signal carries the name, its old owner and its new one. An empty new owner means
            // that nobody holds the name now; a change to another owner does not end the monitor.
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                      &before, DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
                std::strcmp(name, kMutterIdleMonitorName) == 0 && after[0] == '\0') {
                return false;
            }
            return true;
        }
        // Stays 0 unless the signal supplies an id. A 0 must not reach the comparisons below,
        // where it would equal the field of a watch that is not placed.
        dbus_uint32_t watch = 0;
        if (!dbus_message_is_signal(message, kInterface, "WatchFired") ||
            !dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &watch, DBUS_TYPE_INVALID) ||
            watch == 0) {
            return true;
        }
        if (watch == idleWatch_) {
            changes.push_back(IdleChange::Idle);
            // Told once, on the first input: mutter removes a user-active watch when it fires.
            activeWatch_ = addWatch("AddUserActiveWatch", nullptr);
        } else if (watch == activeWatch_) {
            // With the id cleared, a later arm() sends no RemoveWatch for a watch that mutter has
            // already dropped.
            activeWatch_ = 0;
            changes.push_back(IdleChange::Active);
        }
        return true;
    }

    // Returns the new watch's id, or 0 when there is no reply or it holds no uint32. `interval` is
    // null for the method that takes no argument. The call blocks until the answer or the bus's
    // time limit.
    dbus_uint32_t addWatch(const char* method, const dbus_uint64_t* interval) {
        DBusMessage* message =
            dbus_message_new_method_call(kMutterIdleMonitorName, kPath, kInterface, method);
        if (message != nullptr && interval != nullptr) {
            dbus_message_append_args(message, DBUS_TYPE_UINT64, interval, DBUS_TYPE_INVALID);
        }
        DBusMessage* reply = bus_.call(message);
        if (message != nullptr) {
            dbus_message_unref(message);
        }
        dbus_uint32_t watch = 0;
        if (reply != nullptr) {
            if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &watch,
                                       DBUS_TYPE_INVALID)) {
                watch = 0;
            }
            dbus_message_unref(reply);
        }
        return watch;
    }

    // Takes the field by reference and zeroes it whether or not mutter answered, so the old id
    // cannot match a later signal.
    void removeWatch(dbus_uint32_t& watch) {
        if (watch == 0) {
            return;
        }
        DBusMessage* message =
            dbus_message_new_method_call(kMutterIdleMonitorName, kPath, kInterface, "RemoveWatch");
        if (message != nullptr) {
            dbus_message_append_args(message, DBUS_TYPE_UINT32, &watch, DBUS_TYPE_INVALID);
            if (DBusMessage* reply = bus_.call(message)) {
                dbus_message_unref(reply);
            }
            dbus_message_unref(message);
        }
        watch = 0;
    }

    // Borrowed: the bus must outlive the monitor.
    SessionBus& bus_;
    dbus_uint32_t idleWatch_ = 0;
    dbus_uint32_t activeWatch_ = 0;
};

} // namespace

std::unique_ptr<IdleSource> connectMutterIdleMonitor(SessionBus& bus) {
    // The owner is checked first because match rules are kept by the bus itself, which accepts
    // them even when no mutter is there to send anything.
    if (!bus.connected() || !bus.nameHasOwner(kMutterIdleMonitorName)) {
        return nullptr;
    }
    auto monitor = std::make_unique<MutterIdleMonitor>(bus);
    if (!monitor->listen()) {
        return nullptr;
    }
    return monitor;
}

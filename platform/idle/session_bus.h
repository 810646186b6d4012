// The user's session bus through libdbus (small: the watcher stays a few megabytes): a private
// connection, method calls with a short bound, and the signals the watcher listens to.
#pragma once

#include <cstdint>
#include <dbus/dbus.h>
#include <string>

class SessionBus {
  public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Connects when the session names a bus (DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus);
    // never starts one. False without a bus.
    bool connect();
    bool connected() const { return connection_ != nullptr; }
    DBusConnection* connection() const { return connection_; }
    // The connection's socket; -1 when not connected.
    int descriptor() const;

    // Whether a program owns `name` on the bus now.
    bool nameHasOwner(const char* name);
    // Calls a method; the reply, or null (no such service, an error, no answer in time). The
    // caller unrefs the reply.
    DBusMessage* call(DBusMessage* message);
    // Calls a method without arguments or with one uint32 (when `argument` is not null) that
    // answers one boolean; false too when it cannot be asked.
    bool askBoolean(const char* service, const char* path, const char* interface,
                    const char* method, const uint32_t* argument = nullptr);

  private:
    DBusConnection* connection_ = nullptr;
};

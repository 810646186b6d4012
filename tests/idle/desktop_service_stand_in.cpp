// A stand-in for a desktop service that keeps a screen saver away, on the session bus under the
// name given: GNOME's session manager holding idle inhibited (its InhibitedActions property 8, as
// while a video plays; mutter reads it to hold back its idle watches), a screen locker that is
// active (GetActive: org.gnome.ScreenSaver, org.freedesktop.ScreenSaver), Plasma's PowerDevil
// holding an inhibition (HasInhibition, until ReleaseInhibition, which it announces with
// InhibitionsChanged).
// Usage: kestrova-test-desktop-service-stand-in NAME. Prints "ready" on standard output once it
// owns the name; runs until ended.
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kSessionManager[] = "org.gnome.SessionManager";
constexpr char kPath[] = "/org/gnome/SessionManager";
constexpr dbus_uint32_t kInhibitedIdle = 8;

// What it holds until ReleaseInhibition is called (as PowerDevil's policy agent takes it).
bool holding = true;

// PowerDevil's signal for a released inhibition: nothing added, one application's removed.
void tellReleased(DBusConnection* bus) {
    DBusMessage* changed =
        dbus_message_new_signal("/org/kde/Solid/PowerManagement/PolicyAgent",
                                "org.kde.Solid.PowerManagement.PolicyAgent", "InhibitionsChanged");
    DBusMessageIter arguments;
    DBusMessageIter added;
    DBusMessageIter removed;
    const char* application = "player";
    dbus_message_iter_init_append(changed, &arguments);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "(ss)", &added);
    dbus_message_iter_close_container(&arguments, &added);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &removed);
    dbus_message_iter_append_basic(&removed, DBUS_TYPE_STRING, &application);
    dbus_message_iter_close_container(&arguments, &removed);
    dbus_connection_send(bus, changed, nullptr);
    dbus_message_unref(changed);
}

// {"InhibitedActions": <uint32 8>} into an open a{sv}.
void appendInhibitedActions(DBusMessageIter* dictionary) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    const char* property = "InhibitedActions";
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &kInhibitedIdle);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dictionary, &entry);
}

DBusMessage* answer(DBusMessage* call) {
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "GetAll")) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        DBusMessageIter arguments;
        DBusMessageIter dictionary;
        dbus_message_iter_init_append(reply, &arguments);
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
        appendInhibitedActions(&dictionary);
        dbus_message_iter_close_container(&arguments, &dictionary);
        return reply;
    }
    const char* interface = nullptr;
    const char* property = nullptr;
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") &&
        dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                              &property, DBUS_TYPE_INVALID) &&
        std::strcmp(property, "InhibitedActions") == 0) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        DBusMessageIter arguments;
        DBusMessageIter variant;
        dbus_message_iter_init_append(reply, &arguments);
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "u", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &kInhibitedIdle);
        dbus_message_iter_close_container(&arguments, &variant);
        return reply;
    }
    const char* method = dbus_message_get_member(call);
    if (std::strcmp(method, "ReleaseInhibition") == 0) {
        holding = false;
        return dbus_message_new_method_return(call);
    }
    if (std::strcmp(method, "GetActive") == 0 || std::strcmp(method, "HasInhibition") == 0 ||
        std::strcmp(method, "IsInhibited") == 0) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_bool_t inhibited = holding ? TRUE : FALSE;
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &inhibited, DBUS_TYPE_INVALID);
        return reply;
    }
    return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not in this stand-in");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-test-desktop-service-stand-in NAME\n");
        return 2;
    }
    const char* name = argv[1];
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr || dbus_bus_request_name(bus, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "desktop service stand-in: cannot own %s\n", name);
        return 1;
    }
    // Those that already watch the name learn the value as a change as well.
    DBusMessage* changed =
        dbus_message_new_signal(kPath, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged");
    DBusMessageIter arguments;
    DBusMessageIter dictionary;
    DBusMessageIter invalidated;
    const char* interface = kSessionManager;
    dbus_message_iter_init_append(changed, &arguments);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
    appendInhibitedActions(&dictionary);
    dbus_message_iter_close_container(&arguments, &dictionary);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &invalidated);
    dbus_message_iter_close_container(&arguments, &invalidated);
    dbus_connection_send(bus, changed, nullptr);
    dbus_message_unref(changed);
    dbus_connection_flush(bus);
    std::printf("ready\n");
    std::fflush(stdout);
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                const bool held = holding;
                DBusMessage* reply = answer(message);
                dbus_connection_send(bus, reply, nullptr);
                dbus_message_unref(reply);
                if (held && !holding) {
                    tellReleased(bus);
                }
            }
            dbus_message_unref(message);
        }
    }
    return 0;
}

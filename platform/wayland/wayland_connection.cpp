/*
 * Binds the globals the compositor announces and keeps them in the shared `wayland` struct,
 * handing the seat and the outputs on to the watcher. connectToCompositor stores the watcher and
 * the seat choice first, because the registry callbacks read both during its round trip. The
 * listener stays attached afterwards, so later event dispatches run the same two callbacks as
 * outputs come and go.
 */
#include "platform/wayland/wayland_connection.h"

#include "platform/wayland/layer_shell.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

WaylandGlobals wayland;

namespace {

GlobalWatcher globalWatcher;
bool seatWanted = false;

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
    // Takes the lower of the two versions: 5 offered and 4 wanted binds 4, 3 offered binds 3.
    // Asking for more than is offered is a protocol error, which ends the connection.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        wayland.compositor =
            bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        wayland.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        wayland.layerShell =
            bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 3);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        wayland.xdgOutputManager = bind<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, version, 3);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        wayland.fractionalScaler = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        wayland.viewporter =
            bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seatWanted &&
               wayland.seat == nullptr) {
        // Only the first seat is taken; the null test above passes over further ones.
        wayland.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        if (globalWatcher.seatFound != nullptr) {
            globalWatcher.seatFound(wayland.seat);
        }
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Outputs are not kept in `wayland`: the watcher gets the pointer together with the name,
        // the only key a later removal carries.
        auto* output = bind<wl_output>(registry, name, wl_output_interface, version, 3);
        if (globalWatcher.outputAdded != nullptr) {
            globalWatcher.outputAdded(output, name);
        }
    }
}

// Called for a withdrawn global of whatever kind, so the watcher must match the name against the
// outputs it was given.
void onGlobalRemoved(void*, wl_registry*, uint32_t name) {
    if (globalWatcher.outputRemoved != nullptr) {
        globalWatcher.outputRemoved(name);
    }
}

// libwayland keeps the pointer to this table, not a copy, so it has to outlive the registry.
const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

} // namespace

Connection connectToCompositor(const GlobalWatcher& watcher, bool withSeat) {
    globalWatcher = watcher;
    seatWanted = withSeat;
    wayland.display = wl_display_connect(nullptr);
    if (wayland.display == nullptr) {
        return Connection::NoCompositor;
    }
    wayland.registry = wl_display_get_registry(wayland.display);
    wl_registry_add_listener(wayland.registry, &registryListener, nullptr);
    // The compositor announces its present globals before it answers the round trip, so a pointer
    // still null below means not offered.
    if (wl_display_roundtrip(wayland.display) < 0) {
        return Connection::NoCompositor;
    }
    // Any of the three missing gives the same result. The connection is left open here; runSaver
    // closes it.
    if (wayland.compositor == nullptr || wayland.shm == nullptr || wayland.layerShell == nullptr) {
        return Connection::NoLayerShell;
    }
    return Connection::Made;
}

void disconnectFromCompositor() {
    if (wayland.display == nullptr) {
        return;
    }
    // The objects go with the connection; only the client-side memory is left to free.
    wl_display_disconnect(wayland.display);
    // Clears the now dangling pointers, and makes a second call return at the null test.
    wayland = WaylandGlobals{};
}

void compositorLost() {
    static const char message[] = "kestrova: lost the connection to the Wayland compositor\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    // Skips exit handlers and static destructors, which could still reach for the dead connection.
    _exit(1);
}

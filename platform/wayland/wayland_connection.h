// The saver's one connection to the Wayland compositor and the globals it uses: the compositor,
// shared memory, the layer shell, the seat and the outputs, which may come and go while it runs,
// and where offered the outputs' layout (xdg-output) and fractional scales with viewports.
#pragma once

#include <wayland-client.h>

#include <cstdint>

struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;

struct WaylandGlobals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_seat* seat = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;         // null: not offered
    wp_fractional_scale_manager_v1* fractionalScaler = nullptr; // null: not offered
    wp_viewporter* viewporter = nullptr;                        // null: not offered
};

extern WaylandGlobals wayland;

// Who hears about the globals as the compositor announces them (also during the first round
// trip, before the connection is fully made). Null members are not called.
struct GlobalWatcher {
    void (*seatFound)(wl_seat* seat) = nullptr;
    void (*outputAdded)(wl_output* output, uint32_t name) = nullptr;
    void (*outputRemoved)(uint32_t name) = nullptr;
};

enum class Connection { Made, NoCompositor, NoLayerShell };

// Connects to $WAYLAND_DISPLAY and binds the globals. `withSeat` false leaves the seat alone (no
// input is wanted).
Connection connectToCompositor(const GlobalWatcher& watcher, bool withSeat);
void disconnectFromCompositor();

// The compositor went away: a message, then status 1 at once, as the X11 host does when it loses
// its server. Nothing can be drawn without it; the settings file is only ever replaced whole, so an
// end at any point leaves it intact.
[[noreturn]] void compositorLost();

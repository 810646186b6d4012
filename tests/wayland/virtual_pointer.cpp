// kestrova-test-pointer: a pointer for a headless wlroots compositor, which has no input devices
// of its own (as wtype is the keyboard). Usage: kestrova-test-pointer [-s MS] ACTION...
// ACTION: "move" (7 px right, 5 px down) or "click" (the left button). Each waits MS milliseconds
// first (default 400): a pointer that has just appeared reaches the clients' seats only after a
// moment, and what it does before then is lost.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void onGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

} // namespace

int main(int argc, char** argv) {
    int pauseMilliseconds = 400;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-s") == 0) {
        pauseMilliseconds = std::atoi(argv[2]);
        first = 3;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kestrova-test-pointer: no Wayland compositor\n");
        return 2;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (manager == nullptr) {
        std::fprintf(stderr, "kestrova-test-pointer: the compositor has no virtual pointers\n");
        return 3;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
    wl_display_roundtrip(display);
    uint32_t time = 1;
    for (int i = first; i < argc; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
        if (std::strcmp(argv[i], "move") == 0) {
            zwlr_virtual_pointer_v1_motion(pointer, time++, wl_fixed_from_int(7),
                                           wl_fixed_from_int(5));
        } else if (std::strcmp(argv[i], "click") == 0) {
            zwlr_virtual_pointer_v1_button(pointer, time++, BTN_LEFT,
                                           WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time++, BTN_LEFT,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            std::fprintf(stderr, "kestrova-test-pointer: unknown action %s\n", argv[i]);
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

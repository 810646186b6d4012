// kestrova-test-fake-input: a keyboard and pointer for a headless KWin, through KWin's own
// fake-input protocol (offered to any client when KWin runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1). Usage: kestrova-test-fake-input COMMAND-FIFO
// The device is made at start and stays, as a keyboard plugged in before the programs it types
// into; it then reads one command a line from the FIFO and answers each on standard output with
// "done N" (N counts the commands) once KWin has taken it:
//   key CODE       press and release the key of this evdev code (30: A)
//   button CODE    press and release this button (272: the left one)
//   move DX DY     move the pointer by DX, DY pixels
#include "fake-input-client-protocol.h"

#include <cstdio>
#include <cstring>

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void onGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

// Carries out one command line; false when it is not understood.
bool perform(const char* line) {
    unsigned code = 0;
    int dx = 0;
    int dy = 0;
    if (std::sscanf(line, "key %u", &code) == 1) {
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (std::sscanf(line, "button %u", &code) == 1) {
        org_kde_kwin_fake_input_button(fakeInput, code, WL_POINTER_BUTTON_STATE_PRESSED);
        org_kde_kwin_fake_input_button(fakeInput, code, WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (std::sscanf(line, "move %d %d", &dx, &dy) == 2) {
        org_kde_kwin_fake_input_pointer_motion(fakeInput, wl_fixed_from_int(dx),
                                               wl_fixed_from_int(dy));
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-test-fake-input COMMAND-FIFO\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kestrova-test-fake-input: no Wayland compositor\n");
        return 2;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (fakeInput == nullptr) {
        std::fprintf(stderr, "kestrova-test-fake-input: the compositor offers no fake input\n");
        return 3;
    }
    // KWin takes a device's events only once it asked (and, with the checks off, was let).
    org_kde_kwin_fake_input_authenticate(fakeInput, "kestrova tests", "input for the tests");
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    // Read and write: the FIFO never reads as ended while no test has it open.
    FILE* commands = std::fopen(argv[1], "r+");
    if (commands == nullptr) {
        std::perror("kestrova-test-fake-input: the command FIFO");
        return 2;
    }
    char line[128];
    int done = 0;
    while (std::fgets(line, sizeof line, commands) != nullptr) {
        if (!perform(line)) {
            std::fprintf(stderr, "kestrova-test-fake-input: unknown command %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "kestrova-test-fake-input: the compositor went away\n");
            return 1;
        }
        std::printf("done %d\n", ++done);
        std::fflush(stdout);
    }
    return 0;
}

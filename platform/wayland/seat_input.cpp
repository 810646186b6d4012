#include "platform/wayland/seat_input.h"

#include "platform/wayland/keyboard_keys.h"
#include "saver/host/saver_window.h"

#include <linux/input-event-codes.h>

namespace {

wl_keyboard* keyboard = nullptr;
wl_pointer* pointer = nullptr;

wl_surface* focused = nullptr; // the surface with the keyboard focus
bool focusLeft = false;

// Pointer travel: (travelX, travelY) is the pointer's place in the saver's frame; the surface it
// is over adds `offset` to its own coordinates to give that place.
bool pointerSeen = false;
int travelX = 0;
int travelY = 0;
int offsetX = 0;
int offsetY = 0;

void onKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    takeKeymap(format, fd, size);
}

// Keys already down when the focus arrives are not pressed now: only later presses count.
void onKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    focused = surface;
    focusLeft = false;
}

void onKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
    if (surface != nullptr && surface == focused) {
        focusLeft = true;
    }
}

void onKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t keyState) {
    if (keyState == WL_KEYBOARD_KEY_STATE_PRESSED) {
        hostKeyDown(saverKeyOfCode(code));
    }
}

void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                 uint32_t locked, uint32_t group) {
    takeModifiers(depressed, latched, locked, group);
}

void onRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener = {onKeymap, onKeyboardEnter, onKeyboardLeave,
                                               onKey,    onModifiers,     onRepeatInfo};

void onPointerEnter(void*, wl_pointer* from, uint32_t serial, wl_surface*, wl_fixed_t x,
                    wl_fixed_t y) {
    wl_pointer_set_cursor(from, serial, nullptr, 0, 0); // no cursor over the saver
    const int surfaceX = wl_fixed_to_int(x);
    const int surfaceY = wl_fixed_to_int(y);
    if (!pointerSeen) {
        pointerSeen = true;
        travelX = travelY = 0;
    }
    offsetX = travelX - surfaceX;
    offsetY = travelY - surfaceY;
}

void onPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}

void onMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (!pointerSeen) {
        return; // no enter yet: no place to measure from
    }
    travelX = offsetX + wl_fixed_to_int(x);
    travelY = offsetY + wl_fixed_to_int(y);
    hostPointerMoved(travelX, travelY);
}

void onButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t buttonState) {
    // Left, middle and right; the side buttons do not close a saver, nor does the wheel.
    const bool closing = button == BTN_LEFT || button == BTN_MIDDLE || button == BTN_RIGHT;
    if (closing && buttonState == WL_POINTER_BUTTON_STATE_PRESSED) {
        hostButtonDown();
    }
}

void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onFrame(void*, wl_pointer*) {}
void onAxisSource(void*, wl_pointer*, uint32_t) {}
void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void onAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener = {
    onPointerEnter, onPointerLeave, onMotion,   onButton,       onAxis,
    onFrame,        onAxisSource,   onAxisStop, onAxisDiscrete, onAxisValue120};

void releaseKeyboard() {
    if (keyboard != nullptr) {
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(keyboard);
        } else {
            wl_keyboard_destroy(keyboard);
        }
        keyboard = nullptr;
    }
    dropKeymap();
}

void onCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
    } else if (!hasKeyboard && keyboard != nullptr) {
        // The last keyboard was unplugged: the focus it takes along was taken by no program.
        releaseKeyboard();
        focusLeft = false;
        focused = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointerListener, nullptr);
    }
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {onCapabilities, onSeatName};

} // namespace

void watchSeat(wl_seat* seat) {
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

void reportFocusLoss(wl_surface* sceneSurface) {
    if (focusLeft && focused == sceneSurface) {
        focusLeft = false;
        focused = nullptr;
        hostFocusLost();
    }
}

void releaseSeat() {
    releaseKeyboard();
    if (pointer != nullptr) {
        wl_pointer_destroy(pointer);
        pointer = nullptr;
    }
}

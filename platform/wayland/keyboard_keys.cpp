/*
 * Compiles the compositor's keymap with libxkbcommon, follows the active layout through modifier
 * events and turns key codes into saver keys. Until takeKeymap succeeds, modifiers are ignored and
 * each key reads as Other. The context is made once and reused for later keymaps; dropKeymap frees
 * only the keymap and its state.
 */
#include "platform/wayland/keyboard_keys.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;

// evdev codes are X key codes less 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

} // namespace

bool takeKeymap(uint32_t format, int fd, uint32_t size) {
    dropKeymap();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return false;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // A mapping outlives its descriptor, so this one close serves both a failed and a successful
    // mmap.
    close(fd);
    if (text == MAP_FAILED) {
        return false;
    }
    if (context == nullptr) {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    if (context != nullptr) {
        // The text ends with a NUL within `size`.
        keymap = xkb_keymap_new_from_string(context, static_cast<const char*>(text),
                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (keymap != nullptr) {
        state = xkb_state_new(keymap);
    }
    return state != nullptr;
}

void takeModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (state != nullptr) {
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
}

SaverKey saverKeyOfCode(uint32_t evdevCode) {
    if (state == nullptr) {
        return SaverKey::Other;
    }
    // KEY_F1, evdev code 59, is looked up as 67. The layout follows the current group, but level 0
    // is read whatever modifiers are held.
    const xkb_keycode_t code = evdevCode + kEvdevOffset;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
    const xkb_keysym_t* symbols = nullptr;
    if (layout == XKB_LAYOUT_INVALID ||
        xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &symbols) < 1) {
        return SaverKey::Other;
    }
    switch (symbols[0]) {
    case XKB_KEY_F1:
        return SaverKey::F1;
    case XKB_KEY_f:
    case XKB_KEY_F:
        return SaverKey::LetterF;
    case XKB_KEY_F5:
        return SaverKey::F5;
    default:
        return SaverKey::Other;
    }
}

void dropKeymap() {
    // Both unref calls accept null, so this also works before the first keymap and when called
    // twice.
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    state = nullptr;
    keymap = nullptr;
}

// Keys as the compositor reports them (evdev codes under the keymap it hands over), turned into the
// keys the saver's rules know. The keymap's first shift level counts, as the X11 host reads keys.
#pragma once

#include "saver/host/saver_window.h"

#include <cstdint>

// The keymap from wl_keyboard.keymap; `fd` is closed here. False when it cannot be read.
bool takeKeymap(uint32_t format, int fd, uint32_t size);
// wl_keyboard.modifiers: keeps the active layout up to date.
void takeModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
// The key with this evdev code; Other without a keymap.
SaverKey saverKeyOfCode(uint32_t evdevCode);
void dropKeymap();

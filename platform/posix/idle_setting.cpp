/*
 * Defines the stored wait; a value such as 0 or 121 is answered with 10.
 */
#include "platform/posix/idle_setting.h"

#include "common/key_path.h"

namespace {
constexpr int kDefaultIdleMinutes = 10;
}

RegistryInt IdleMinutes(kKeyPath, "IdleMinutes", kDefaultIdleMinutes);

int idleMinutesOrDefault() {
    return isIdleMinutes(IdleMinutes.get()) ? IdleMinutes.get() : kDefaultIdleMinutes;
}

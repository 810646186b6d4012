// The wait of the idle watcher, a Linux-only setting beside the saver's own: the minutes of
// inactivity after which the watcher starts the saver. Whether the watcher runs at all is the
// presence of its autostart entry (idle_autostart.h), so turning it off and on keeps the minutes.
// Windows has no such value: there the system's screen saver dialog holds the wait.
#pragma once

#include "saver/settings/registry_setting.h"

constexpr int kIdleMinutesLeast = 1;
constexpr int kIdleMinutesMost = 120;

extern RegistryInt IdleMinutes; // default 10

// Whether `minutes` is a wait the watcher takes.
constexpr bool isIdleMinutes(long long minutes) {
    return minutes >= kIdleMinutesLeast && minutes <= kIdleMinutesMost;
}

// The stored minutes, or the default when the stored value is out of range (edited by hand).
int idleMinutesOrDefault();

// GNOME (Wayland and Xorg): mutter's idle monitor on the session bus. Its watches are held back by
// what inhibits idle in GNOME (a video player's inhibit reaches org.gnome.SessionManager, whose
// InhibitedActions mutter reads), which its idle time is not: the watcher uses watches only.
#pragma once

#include "platform/idle/idle_source.h"
#include "platform/idle/session_bus.h"

#include <memory>

constexpr const char kMutterIdleMonitorName[] = "org.gnome.Mutter.IdleMonitor";

// Null when the monitor is not on the bus or refuses to listen.
std::unique_ptr<IdleSource> connectMutterIdleMonitor(SessionBus& bus);

// The Wayland compositor's idle notifications: ext_idle_notifier_v1 where offered (KWin),
// else org_kde_kwin_idle (sway 1.7). Both honour the idle inhibitors of the compositor's clients
// (zwp_idle_inhibit_manager_v1: a video player's window).
#pragma once

#include "platform/idle/idle_source.h"

#include <memory>

// Null when no compositor answers on WAYLAND_DISPLAY or it offers neither protocol (with a
// seat); `offered` then says whether a compositor answered.
std::unique_ptr<IdleSource> connectWaylandIdle(bool& compositorAnswered);

// How fast the Wayland host swaps when the compositor paces it: `kestrova /s` in a sway session
// with the preloaded swap counter, measured over `frames` swaps after the first `warmUp`.
#pragma once

#include "tests/wayland/sway_session.h"

// Swaps a second, or -1 when the saver would not start or its frames stopped before enough came.
double saverSwapRate(SwaySession& sway, long long warmUp, long long frames);

// Switches that set one of the sheet's three settings for a single run, without storing it:
// XScreenSaver's settings window passes them from its own check boxes (kestrova.xml).
//   --text-overlays, --no-text-overlays              ShowTextOverlays 1 / 0
//   --monitor-power-saving, --no-monitor-power-saving PermitMonitorPowerSaving 1 / 0
//   --fast-codec, --no-fast-codec                    UseFastCodec 1 / 0
#pragma once

#include <vector>

// Applies the switches found among `args` (the later one wins) to the settings in memory and
// returns the other arguments in their order. Call after the settings are loaded.
std::vector<const char*> applyRunSwitches(int argc, const char* const* args);

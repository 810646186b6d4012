// Switches that set one of the sheet's three settings for a single run, without storing it:
// XScreenSaver's settings window passes them from its own check boxes (kestrova.xml).
//   --text-overlays, --no-text-overlays              ShowTextOverlays 1 / 0
//   --monitor-power-saving, --no-monitor-power-saving PermitMonitorPowerSaving 1 / 0
//   --fast-codec, --no-fast-codec                    UseFastCodec 1 / 0
// and one that is no setting but a property of the screen, which the platform otherwise reads
// from the display:
//   --text-scale N, --text-scale=N                   text N (1 to 4) times larger than at 96 DPI
#pragma once

#include <vector>

// N of --text-scale, or 0 when the switch was not given (the display's own scale applies).
extern int textScaleSwitch;

// Applies the switches found among `args` (the later one wins) to the settings in memory and
// returns the other arguments in their order. Call after the settings are loaded. A --text-scale
// without a number from 1 to 4 is not taken and stays among the other arguments.
std::vector<const char*> applyRunSwitches(int argc, const char* const* args);
// The same arguments without the switches, which change nothing: before the settings are loaded.
std::vector<const char*> withoutRunSwitches(int argc, const char* const* args);

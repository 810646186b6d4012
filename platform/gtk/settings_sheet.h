// The configuration sheet on Linux, drawn with GTK 3: one page "  Introduction  " with the banner,
// the version line, the ownership notice, the two links and the three check boxes, and the Help
// and OK buttons. Below the boxes, a row of this sheet alone (the Windows sheet has none) turns
// the idle watcher on and off. What the other controls do is written once in
// saver/settings/configuration_sheet.
#pragma once

#include <cstdint>

// Runs the configuration mode: the start steps, the sheet until it is closed (unless another
// sheet is open), the end steps. `parentWindow` (an X window id, 0 for none) is the window the
// sheet stays in front of. 0, or 1 when no display can be opened.
int runSettingsSheet(uint64_t parentWindow);

// What the Wayland host tells the saver about its display: the virtual screen of the outputs as
// the GL window, the primary output as the screen the overlays are laid out by, and the text
// scale from the outputs' density.
#pragma once

#include "platform/wayland/output_layout.h"

// The virtual screen of the outputs that have a configured surface.
VirtualScreen currentVirtualScreen();
// The screen's size in screenInfo: the primary output's rectangle in the picture.
void sizeScreenInfoFor(const VirtualScreen& screen, const OutputPlace& primary);
// The saver window's readDisplay: sizes, colour depth and text scale (--text-scale wins).
void readWaylandDisplay();

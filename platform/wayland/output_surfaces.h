// A layer surface on every output, following outputs that come and go: an output that appears,
// first or again, gets its surface as soon as it is announced. Each output's place in the layout
// comes from xdg-output (else from wl_output's geometry) and its scale from the fractional scale
// the compositor prefers for the surface (else from wl_output's whole-number scale).
#pragma once

#include "platform/wayland/egl_window.h"
#include "platform/wayland/output_layout.h"

#include <wayland-client.h>

#include <cstdint>
#include <vector>

struct zwlr_layer_surface_v1;
struct zxdg_output_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;

enum class SurfaceLayer { Overlay, Background };

struct OutputSurface {
    wl_output* output = nullptr;
    uint32_t name = 0;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0; // logical position in the layout
    int y = 0;
    int wholeScale = 1;     // wl_output's
    int preferred120 = 0;   // the fractional scale, in 120ths; 0: none said
    bool entered = false;   // the surface is on its output: the fractional scale is the output's
    OutputPlace placeShown; // the size and scale last committed for its buffers
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    wp_viewport* viewport = nullptr;
    int width = 0; // logical, from the layer surface's configure
    int height = 0;
    bool configured = false;
    bool closed = false; // by the compositor: the output is off or going
    bool hasKeyboard = false;
    // What shows the scene on it, and its pacing.
    EglWindow egl;
    wl_callback* frameCallback = nullptr;
    uint64_t shownFrame = 0; // the last frame copied to it; 0: none yet

    // Pixels per logical pixel. KWin prefers 1 for a surface that is on no output yet: until it
    // is, the output's whole-number scale (its fractional scale rounded up) is the better guess.
    double scale() const { return preferred120 > 0 && entered ? preferred120 / 120.0 : wholeScale; }
    OutputPlace place() const;
    bool shown() const { return surface != nullptr && configured && width > 0 && height > 0; }
};

// From the registry, at any time (surfaces are made once startOutputSurfaces has run).
void outputAnnounced(wl_output* output, uint32_t name);
void outputWithdrawn(uint32_t name);

// Makes the surfaces on the `layer`: the overlay takes the keyboard on the primary output's
// surface, the background takes no input at all (it passes to the desktop).
void startOutputSurfaces(SurfaceLayer layer);
// The outputs in the compositor's order, with or without a surface.
const std::vector<OutputSurface*>& outputSurfaces();
// Whether every output with a surface has had its first configure, and there is one at least.
bool outputsConfigured();
// Gives the keyboard to this output's surface (on the overlay), from its next commit on.
void giveKeyboardTo(OutputSurface* owner);
// Sets the buffer scale (or the viewport) for buffers at the output's pixels, with the next commit.
void showAtScale(OutputSurface& o);
void destroyOutputSurfaces();

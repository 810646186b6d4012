/*
 * Keeps an entry for each announced output and takes it from Wayland events to a layer surface
 * that can be drawn on. Until startOutputSurfaces runs, outputs are only recorded; after that a
 * new one gets its surface at once. The configure event brings the size, other events the position
 * and scale, and place() combines them for the layout. Listeners hold raw pointers to the entries,
 * which are allocated singly so that they stay put when the vector grows.
 */
#include "platform/wayland/output_surfaces.h"

#include "platform/wayland/layer_shell.h"
#include "platform/wayland/wayland_connection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <memory>

namespace {

std::vector<std::unique_ptr<OutputSurface>> outputs;
std::vector<OutputSurface*> listed; // the same, as handed out
bool started = false;
SurfaceLayer surfaceLayer = SurfaceLayer::Overlay;

// The vector itself stays the same object, so the reference from outputSurfaces() remains good,
// but its elements are rebuilt. A loop over it must not dispatch events that can add or remove
// outputs.
void relist() {
    listed.clear();
    for (const auto& o : outputs) {
        listed.push_back(o.get());
    }
}

void onConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
                 uint32_t height) {
    auto& o = *static_cast<OutputSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    o.width = static_cast<int>(width);
    o.height = static_cast<int>(height);
    o.configured = true;
    // The surface is committed by the next swap of its window, which acknowledges the size.
}

// Takes down what depends on the surface before the surface itself: the EGL window, viewport and
// fractional scale, then the layer role. The fields are reset so that makeSurface can start
// afresh, while the position, whole-number scale and xdg-output belong to the output and stay. A
// second call does nothing.
void destroySurface(OutputSurface& o) {
    if (o.surface == nullptr) {
        return;
    }
    if (o.frameCallback != nullptr) {
        wl_callback_destroy(o.frameCallback);
        o.frameCallback = nullptr;
    }
    destroyEglWindow(o.egl);
    if (o.viewport != nullptr) {
        wp_viewport_destroy(o.viewport);
        o.viewport = nullptr;
    }
    if (o.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(o.fractional);
        o.fractional = nullptr;
    }
    zwlr_layer_surface_v1_destroy(o.layerSurface);
    wl_surface_destroy(o.surface);
    o.surface = nullptr;
    o.layerSurface = nullptr;
    o.configured = false;
    o.hasKeyboard = false;
    o.placeShown = OutputPlace{};
    o.preferred120 = 0;
    o.entered = false;
    o.shownFrame = 0;
}

void onClosed(void* data, zwlr_layer_surface_v1*) {
    auto& o = *static_cast<OutputSurface*>(data);
    o.closed = true;
    destroySurface(o);
}

const zwlr_layer_surface_v1_listener layerSurfaceListener = {onConfigure, onClosed};

void onPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    // The value counts 120ths: 180 becomes 1.5 in scale(), which uses it only once the surface has
    // entered its output.
    static_cast<OutputSurface*>(data)->preferred120 = static_cast<int>(scale);
}

const wp_fractional_scale_v1_listener fractionalScaleListener = {onPreferredScale};

void onEnter(void* data, wl_surface*, wl_output* output) {
    auto& o = *static_cast<OutputSurface*>(data);
    // Once set, this stays set when the surface leaves the output; only destroySurface clears it.
    o.entered = o.entered || output == o.output;
}

void onLeave(void*, wl_surface*, wl_output*) {}

const wl_surface_listener surfaceListener = {onEnter, onLeave};

void makeSurface(OutputSurface& o) {
    o.closed = false;
    o.surface = wl_compositor_create_surface(wayland.compositor);
    wl_surface_add_listener(o.surface, &surfaceListener, &o);
    const bool overlay = surfaceLayer == SurfaceLayer::Overlay;
    o.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        wayland.layerShell, o.surface, o.output,
        overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        overlay ? "screensaver" : "wallpaper");
    zwlr_layer_surface_v1_add_listener(o.layerSurface, &layerSurfaceListener, &o);
    // The protocol allows a size of 0 only in a direction where both opposite edges are anchored,
    // so all four are needed for the size below.
    zwlr_layer_surface_v1_set_anchor(
        o.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(o.layerSurface, 0, 0);         // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(o.layerSurface, -1); // over panels too
    // No surface starts with the keyboard, which agrees with hasKeyboard being false;
    // giveKeyboardTo hands it out later.
    zwlr_layer_surface_v1_set_keyboard_interactivity(o.layerSurface, 0);
    if (!overlay) {
        // An empty input region lets the pointer through to what lies beneath. The compositor
        // copies the region, so it can be destroyed at once.
        wl_region* nothing = wl_compositor_create_region(wayland.compositor);
        wl_surface_set_input_region(o.surface, nothing);
        wl_region_destroy(nothing);
    }
    // Both or neither: a fractional scale is shown through the viewport.
    if (wayland.fractionalScaler != nullptr && wayland.viewporter != nullptr) {
        o.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(wayland.fractionalScaler,
                                                                           o.surface);
        wp_fractional_scale_v1_add_listener(o.fractional, &fractionalScaleListener, &o);
        o.viewport = wp_viewporter_get_viewport(wayland.viewporter, o.surface);
    }
    // This commit must carry no buffer: the compositor answers it with the first configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(o.surface);
}

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                const char*, const char*, int32_t) {
    auto& o = *static_cast<OutputSurface*>(data);
    // Once there is an xdg-output, its logical position counts, and a later geometry event must
    // not overwrite it.
    if (o.xdgOutput == nullptr) {
        o.x = x;
        o.y = y;
    }
}

// libwayland aborts when an event reaches a null listener entry, so events that are not needed
// still get empty handlers.
void onMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}

// An output that closed its surface but stayed announced (switched off and on again) gets a new
// one once the compositor describes it afresh.
void onOutputDone(void* data, wl_output*) {
    auto& o = *static_cast<OutputSurface*>(data);
    if (started && o.closed && o.surface == nullptr) {
        makeSurface(o);
    }
}

void onScale(void* data, wl_output*, int32_t factor) {
    static_cast<OutputSurface*>(data)->wholeScale = std::max(factor, 1);
}

void onOutputName(void*, wl_output*, const char*) {}
void onOutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onGeometry, onMode,       onOutputDone,
                                           onScale,    onOutputName, onOutputDescription};

void onLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto& o = *static_cast<OutputSurface*>(data);
    o.x = x;
    o.y = y;
}

// Ignored because the size is taken from the layer surface's configure.
void onLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void onXdgDone(void*, zxdg_output_v1*) {}
void onXdgName(void*, zxdg_output_v1*, const char*) {}
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener = {onLogicalPosition, onLogicalSize, onXdgDone,
                                                   onXdgName, onXdgDescription};

// Made once for each output and kept until the output is withdrawn, so starting the surfaces again
// reuses it.
void learnPlace(OutputSurface& o) {
    if (o.xdgOutput == nullptr && wayland.xdgOutputManager != nullptr) {
        o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(wayland.xdgOutputManager, o.output);
        zxdg_output_v1_add_listener(o.xdgOutput, &xdgOutputListener, &o);
    }
}

} // namespace

// An output that cannot be drawn on yet reports a size of 0, which makes virtualScreenOf leave it
// out.
OutputPlace OutputSurface::place() const {
    return {x, y, shown() ? width : 0, shown() ? height : 0, scale()};
}

void outputAnnounced(wl_output* output, uint32_t name) {
    outputs.push_back(std::make_unique<OutputSurface>());
    OutputSurface& o = *outputs.back();
    o.output = output;
    o.name = name;
    wl_output_add_listener(output, &outputListener, &o);
    relist();
    // An output can be announced before the compositor or layer-shell globals that makeSurface
    // uses, so before the start it is only recorded.
    if (started) {
        learnPlace(o);
        makeSurface(o);
    }
}

void outputWithdrawn(uint32_t name) {
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [name](const auto& o) { return o->name == name; });
    if (found == outputs.end()) {
        return;
    }
    // Taken out of both lists before its objects are destroyed, so that neither list holds a
    // half-destroyed entry. The entry itself is freed on return.
    std::unique_ptr<OutputSurface> gone = std::move(*found);
    outputs.erase(found);
    relist();
    destroySurface(*gone);
    if (gone->xdgOutput != nullptr) {
        zxdg_output_v1_destroy(gone->xdgOutput);
    }
    // Older versions of wl_output have no release request; there only the client's own object can
    // be destroyed.
    if (wl_output_get_version(gone->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(gone->output);
    } else {
        wl_output_destroy(gone->output);
    }
}

void startOutputSurfaces(SurfaceLayer layer) {
    surfaceLayer = layer;
    started = true;
    for (const auto& o : outputs) {
        learnPlace(*o);
        makeSurface(*o);
    }
}

const std::vector<OutputSurface*>& outputSurfaces() {
    return listed;
}

bool outputsConfigured() {
    bool any = false;
    for (const auto& o : outputs) {
        // An output whose surface was closed is passed over, but one still waiting for its
        // configure holds back the whole answer.
        if (o->surface != nullptr && !o->configured) {
            return false;
        }
        any = any || o->shown();
    }
    return any;
}

void giveKeyboardTo(OutputSurface* owner) {
    for (const auto& o : outputs) {
        // On the background layer nobody is wanted, and a null owner takes the keyboard from
        // whichever surface has it.
        const bool wanted = surfaceLayer == SurfaceLayer::Overlay && o.get() == owner;
        if (o->surface != nullptr && o->hasKeyboard != wanted) {
            zwlr_layer_surface_v1_set_keyboard_interactivity(o->layerSurface, wanted ? 1 : 0);
            o->hasKeyboard = wanted;
            if (!wanted) {
                wl_surface_commit(o->surface); // the owner's comes with its next frame
            }
        }
    }
}

void showAtScale(OutputSurface& o) {
    const OutputPlace now = o.place();
    // The position is left out because moving an output does not change its buffers. A remade
    // surface starts with an empty placeShown, so its scale is set again. Call this only for an
    // output that is shown, since the requests below need a live surface and a real size.
    if (now.width == o.placeShown.width && now.height == o.placeShown.height &&
        now.scale == o.placeShown.scale) {
        return;
    }
    o.placeShown = now;
    if (o.viewport != nullptr) {
        // The destination is the logical size, whatever the buffer's: at scale 1.5, a buffer 1920
        // wide is shown 1280 wide.
        wp_viewport_set_destination(o.viewport, o.width, o.height);
    } else {
        wl_surface_set_buffer_scale(o.surface, o.wholeScale);
    }
}

// Has to run before releaseEglContext, as the EGL windows go with the surfaces. The entries stay,
// so startOutputSurfaces can make surfaces for them again.
void destroyOutputSurfaces() {
    for (const auto& o : outputs) {
        destroySurface(*o);
    }
    started = false;
}

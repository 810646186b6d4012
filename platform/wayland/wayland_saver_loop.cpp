#include "platform/wayland/wayland_saver_loop.h"

#include "platform/posix/allocator_tuning.h"
#include "platform/posix/stop_signals.h"
#include "platform/wayland/driven_frames.h"
#include "platform/wayland/output_surfaces.h"
#include "platform/wayland/scene_framebuffer.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_display.h"
#include "saver/host/diagnostics.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/host_events.h"

#include <cerrno>
#include <poll.h>

namespace {

bool closeRequested = false;
uint64_t framesDrawn = 0;
uint64_t pictureFrame = 0; // the frame the scene framebuffer holds
VirtualScreen layout;      // the one the picture is drawn for
OutputSurface* primary = nullptr;

void onFrameDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    static_cast<OutputSurface*>(data)->frameCallback = nullptr;
}

const wl_callback_listener frameListener = {onFrameDone};

// Follows the outputs as they come, go, move and change scale: the picture's size, the primary
// output, and each output's window at its pixels.
void followOutputs() {
    const std::vector<OutputSurface*>& outputs = outputSurfaces();
    const VirtualScreen now = currentVirtualScreen();
    primary = now.primary >= 0 ? outputs[static_cast<size_t>(now.primary)] : nullptr;
    giveKeyboardTo(primary);
    if (primary == nullptr) {
        return; // no output: the picture keeps its size until one comes
    }
    if (now.width != layout.width || now.height != layout.height) {
        hostGlWindowSized(now.width, now.height);
        pictureFrame = 0; // the old picture is gone
    }
    layout = now;
    sizeScreenInfoFor(now, primary->place());
    for (OutputSurface* o : outputs) {
        if (!o->shown()) {
            continue;
        }
        const int width = pixelsAtScale(o->width, o->scale());
        const int height = pixelsAtScale(o->height, o->scale());
        if (o->egl.window == nullptr || width != o->egl.width || height != o->egl.height) {
            sizeEglWindow(o->egl, o->surface, width, height);
            o->shownFrame = 0;
        }
        showAtScale(*o);
    }
}

void paint() {
    hostPaint();
    ++framesDrawn;
    if (connectionLogEndedThisFrame()) {
        giveBackFreedHeap(); // the log's many glyphs left freed heap behind
    }
}

void askForFrame(OutputSurface& o) {
    o.frameCallback = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frameCallback, &frameListener, &o);
}

void swap(OutputSurface& o) {
    if (!swapEglWindow(o.egl)) {
        compositorLost();
    }
    o.shownFrame = framesDrawn;
}

// Whether the primary output alone shows the whole picture, at its own pixels: then the frame is
// drawn straight into its window.
bool drawnStraightIntoPrimary() {
    int shown = 0;
    for (const OutputSurface* o : outputSurfaces()) {
        shown += o->shown() ? 1 : 0;
    }
    return shown == 1 && primary->egl.width == layout.width && primary->egl.height == layout.height;
}

void drawNextFrame() {
    if (drawnStraightIntoPrimary()) {
        drawIntoEglWindow(primary->egl);
        drawIntoWindow(layout.width, layout.height);
        askForFrame(*primary);
        paint();
        swap(*primary);
        deleteSceneFramebuffer(); // until outputs are spanned again
        pictureFrame = 0;
        return;
    }
    checkApi(sizeSceneFramebuffer(layout.width, layout.height), "wl_compositor_create_surface");
    drawIntoSceneFramebuffer();
    paint();
    pictureFrame = framesDrawn;
}

void present(OutputSurface& o) {
    askForFrame(o);
    copySceneTo(o.egl, pictureRect(layout, o.place()), o.egl.width, o.egl.height);
    swap(o);
}

bool canPresent(const OutputSurface& o) {
    return o.shown() && o.egl.window != nullptr && o.frameCallback == nullptr;
}

void dispatchPending() {
    if (wl_display_dispatch_pending(wayland.display) < 0) {
        compositorLost();
    }
}

} // namespace

void waitForWaylandEvents() {
    wl_display* display = wayland.display;
    while (wl_display_prepare_read(display) != 0) {
        dispatchPending();
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        compositorLost();
    }
    pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0},
                         {stopSignalDescriptor(), POLLIN, 0}};
    if (poll(watched, 2, -1) > 0 && watched[0].revents != 0) {
        if (wl_display_read_events(display) < 0) {
            compositorLost();
        }
    } else {
        wl_display_cancel_read(display);
    }
    dispatchPending();
}

void requestWaylandSaverClose() {
    closeRequested = true;
}

void runWaylandSaverLoop() {
    layout = currentVirtualScreen(); // the picture was made at this size
    for (;;) {
        dispatchPending();
        followOutputs();
        reportFocusLoss(primary != nullptr ? primary->surface : nullptr);
        if (closeRequested || stopSignalArrived()) {
            return;
        }
        // The primary output's callbacks are the frame clock; the others show the latest
        // picture at their own pace.
        if (primary != nullptr && canPresent(*primary) && nextDrivenFrame()) {
            drawNextFrame();
        }
        for (OutputSurface* o : outputSurfaces()) {
            if (canPresent(*o) && o->shownFrame < pictureFrame) {
                present(*o);
            }
        }
        waitForWaylandEvents();
    }
}

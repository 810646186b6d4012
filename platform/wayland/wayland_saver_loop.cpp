#include "platform/wayland/wayland_saver_loop.h"

#include "platform/posix/allocator_tuning.h"
#include "platform/posix/stop_signals.h"
#include "platform/wayland/driven_frames.h"
#include "platform/wayland/egl_window.h"
#include "platform/wayland/output_surfaces.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/wayland_connection.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/host_events.h"

#include <cerrno>
#include <poll.h>

namespace {

bool closeRequested = false;
wl_callback* frameCallback = nullptr;
bool frameWanted = true; // the first frame is drawn unasked
int drawnWidth = 0;
int drawnHeight = 0;

void onFrameDone(void*, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    frameCallback = nullptr;
    frameWanted = true;
}

const wl_callback_listener frameListener = {onFrameDone};

void forgetFrameCallback() {
    if (frameCallback != nullptr) {
        wl_callback_destroy(frameCallback);
        frameCallback = nullptr;
    }
    frameWanted = true;
}

// Follows the scene's surface: a new size, or a new surface when the scene moved to another
// output.
void followSceneSurface() {
    const SceneSurface scene = sceneSurface();
    if (scene.surface == nullptr) {
        return;
    }
    if (scene.surface != drawnSurface()) {
        forgetFrameCallback();
    } else if (scene.width == drawnWidth && scene.height == drawnHeight) {
        return;
    }
    drawInto(scene.surface, scene.width, scene.height);
    drawnWidth = scene.width;
    drawnHeight = scene.height;
    hostGlWindowSized(scene.width, scene.height);
}

void drawAskedFrame() {
    frameWanted = false;
    frameCallback = wl_surface_frame(drawnSurface());
    wl_callback_add_listener(frameCallback, &frameListener, nullptr);
    hostPaint();
    if (!swapEglBuffers()) {
        compositorLost();
    }
    if (connectionLogEndedThisFrame()) {
        giveBackFreedHeap(); // the log's many glyphs left freed heap behind
    }
}

void dispatchPending() {
    if (wl_display_dispatch_pending(wayland.display) < 0) {
        compositorLost();
    }
}

// Sleeps until the compositor or a stop signal has something to say, then takes the events.
void waitForEvents() {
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

} // namespace

void requestWaylandSaverClose() {
    closeRequested = true;
}

void sceneSurfaceGoing() {
    forgetFrameCallback();
    stopDrawing();
    drawnWidth = drawnHeight = 0;
}

void runWaylandSaverLoop() {
    drawnWidth = sceneSurface().width;
    drawnHeight = sceneSurface().height;
    for (;;) {
        dispatchPending();
        reportFocusLoss(drawnSurface());
        followSceneSurface();
        if (closeRequested || stopSignalArrived()) {
            return;
        }
        if (frameWanted && drawnSurface() != nullptr && nextDrivenFrame()) {
            drawAskedFrame();
            continue;
        }
        waitForEvents();
    }
}

/*
 * Turns window events into calls on the clock, camera, scene and cloud worker. Creation must come
 * before sizing, because sizing runs the scene start-up, which reads the clock. Each paint then
 * runs one whole frame.
 */
#include "saver/host/host_events.h"

#include "saver/camera/camera3d.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/frame_clock.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"
#include "saver/host/screenshot.h"
#include "saver/overlay/font.h"
#include "saver/scene/scene_object.h"

#include <GL/gl.h>

void hostGlWindowCreated(bool hardwareAccelerated) {
    if (!hardwareAccelerated) {
        screenInfo.hardwareAccelerated = false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    screenInfo.maxTextureSize = maxSize;
    // secondsSinceStart stays 0 until the first hostPaint, whose tick then also covers the
    // start-up work.
    frameClock.start();
}

void hostGlWindowSized(int width, int height) {
    screenInfo.clientWidth = width;
    screenInfo.clientHeight = height;
    camera.resize(width, height);
    glViewport(0, 0, width, height);
    // Reached on every size change; calls after the first return at once.
    initScene();
}

void hostPaint() {
    frameClock.tick();
    updateFrame();
    drawFrame();
    takeRequestedScreenshot(); // before the swap: the back buffer holds the frame just drawn
}

void hostGlWindowDestroying() {
    sceneList.destroyAll();
    deleteFontLists();
    stopCloudWorker();
}

void hostGlContextReleased() {
    restoreMonitorPowerSaving();
}

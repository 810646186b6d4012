#include "saver/host/frame_pipeline.h"

#include "platform/platform.h"
#include "saver/camera/camera3d.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/draw_warm_up.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/imagery/cloud_worker.h"
#include "saver/imagery/resource_textures.h"
#include "saver/imagery/texture_size.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/overlay/font.h"
#include "saver/overlay/readouts.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/nebula.h"
#include "saver/scene/preview_picture.h"
#include "saver/scene/scene_object.h"
#include "saver/scene/star.h"
#include "saver/scene/star_drawing.h"
#include "saver/scene/sun.h"
#include "saver/settings/settings.h"

#include <GL/gl.h>
#include <GL/glu.h>

int fontTexture = -1;

namespace {
bool sceneInitialised = false;
bool automaticClosePending = true; // the automatic close happens at most once per run
bool overlayDrawingWarm = false;
bool sceneDrawingWarm = false;
bool logDrawn = false;
bool logEndedThisFrame = false;
constexpr double kSceneWarmUpSeconds = 1.1; // a little past the run's first second

// The 3-D pass never runs in a preview; elsewhere it runs once the connection log has ended.
bool sceneShown() {
    return !screenInfo.isPreview && connectionFinished();
}

// The driver's first draw of each kind is slow. Where the start-up got all the memory it asked
// for, the overlay's kinds are drawn at its end, and the scene's too when there is no connection
// log; where it did not (no cloud image could be had), the software driver does not survive a
// first draw it cannot get memory for, so the overlay's kinds wait for the first frame, before
// its clear. Otherwise the scene's kinds follow once the run's first second is over, in a frame
// of the connection log; in the very frame that first shows the scene only if the log was over
// within that second.
void warmUpOverlayDrawingOnce() {
    if (!overlayDrawingWarm) {
        overlayDrawingWarm = true;
        warmUpOverlayDrawing();
    }
}

void warmUpSceneDrawingWhenDue() {
    if (sceneDrawingWarm || screenInfo.isPreview ||
        (!connectionFinished() && frameClock.secondsSinceStart < kSceneWarmUpSeconds)) {
        return;
    }
    sceneDrawingWarm = true;
    warmUpSceneDrawing();
}
} // namespace

void initScene() {
    // A second size message must not start a second worker or rebuild the textures.
    if (sceneInitialised) {
        return;
    }
    sceneInitialised = true;

    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_CULL_FACE);

    fontAdvance = 8;
    buildFontLists();
    GLuint fontName = 0;
    glGenTextures(1, &fontName);
    glBindTexture(GL_TEXTURE_2D, fontName);
    if (loadJpegTexture(142)) {
        fontTexture = static_cast<int>(fontName);
    } else {
        glDeleteTextures(1, &fontName); // no font: text is skipped rather than drawn as blocks
    }

    lensFlareMgr.loadTextures();
    buildSunTextures();

    computeStarFieldExtent();

    cloudImageSize = chooseTextureSize(UseFastCodec.value == 1 ? 512 : 1024);
    // A one-pixel image can never show between 10 and 60 percent cloud: no worker for it.
    if (cloudImageSize >= 2) {
        cloudWorkerSeed = readMilliseconds();
        startCloudWorker(cloudImageSize, cloudWorker); // allocates the image buffer first
    }

    if (VsyncEnabled.value == 0) {
        platformDisableVsync(); // only where the driver offers the swap-control extension
    }

    // Additive blending and the alpha test stay in force for the whole run.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);

    setUpConnection();
    if (screenInfo.isPreview) {
        createPreviewPicture();
    }
    if (cloudWorkerRunning()) {
        warmUpOverlayDrawingOnce();
        warmUpSceneDrawingWhenDue();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish(); // the renderer's threads do their share now too, not in the first frame
    }
}

void updateFrame() {
    camera.update();
    spawnSuns();
    spawnStars();
    spawnNebulae();
    sceneList.updateAll();
    if (automaticClosePending && BCS.get() > 0 &&
        static_cast<double>(BCS.get()) <= frameClock.secondsSinceStart) {
        automaticClosePending = false;
        platformRequestClose();
    }
    stepConnection();
}

void drawFrame() {
    warmUpOverlayDrawingOnce(); // into the buffer cleared next
    warmUpSceneDrawingWhenDue();
    glClear(GL_COLOR_BUFFER_BIT); // depth is cleared once, at start-up
    // The scene is held back behind the connection log; a preview never shows it.
    logEndedThisFrame = false;
    if (sceneShown()) {
        logEndedThisFrame = logDrawn;
        logDrawn = false;
        drawScene3d();
    } else if (!screenInfo.isPreview) {
        logDrawn = true;
    }
    drawOverlays();
}

void drawScene3d() {
    camera.apply();
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    drawStars(); // stars first, all of them
    glPopMatrix();
    for (SceneObject* object = sceneList.head(); object != nullptr; object = object->next) {
        object->draw();
    }
}

void drawOverlays() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    for (SceneObject* object = sceneList.head(); object != nullptr; object = object->next) {
        object->drawOverlay();
    }
    if (screenInfo.isPreview) { // the product name over the preview picture, and nothing else
        const Color4 white(1, 1, 1, 1);
        drawCentred(0.35, white, "KES");
        drawCentred(0.5, white, "TRO");
        drawCentred(0.65, white, "VA");
        return;
    }
    drawFrameRate();
    drawHardwareNotes();
    drawChannelLabel();
    drawConnection();
    drawFeedLabel();
    resetLogLines();
}

bool connectionLogEndedThisFrame() {
    return logEndedThisFrame;
}

// The GL window's start-up runs once: a window that is sized again (a screen that changes its
// resolution, a preview frame resized) keeps its worker, buffer and textures and draws on at the
// new size.
#include "saver/camera/camera3d.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/imagery/cloud_handover.h"
#include "tests/gl/offscreen_saver.h"

#include <gtest/gtest.h>

namespace {

TEST(StartUpOnce, ASecondSizeKeepsTheWorkerBufferAndTexturesAndTakesTheNewSize) {
    OffscreenSaver saver(320, 240, 7);
    ASSERT_TRUE(saver.ready());
    saver.runFor(0.2);
    ASSERT_TRUE(cloudWorkerRunning());
    const unsigned char* buffer = cloudImage;
    const int font = fontTexture;
    const int size = cloudImageSize;

    hostGlWindowSized(160, 120);
    EXPECT_EQ(cloudImage, buffer) << "a second buffer means a second start-up";
    EXPECT_EQ(cloudImageSize, size);
    EXPECT_EQ(fontTexture, font);
    EXPECT_TRUE(cloudWorkerRunning());
    EXPECT_EQ(screenInfo.clientWidth, 160);
    EXPECT_EQ(screenInfo.clientHeight, 120);
    EXPECT_DOUBLE_EQ(camera.aspect, 160.0 / 120.0);
    saver.runFor(0.2); // and frames go on
}

} // namespace

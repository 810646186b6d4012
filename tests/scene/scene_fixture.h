// A fresh scene for the sun, flare and route-line tests: an 800 x 600 window whose camera stands
// at the origin, 20 ms frames, driven time at one second, default settings and the spawners'
// state as at program start. Random draws start from `seed` after the camera's own.
#pragma once

#include "saver/camera/camera3d.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/scene/lens_flare.h"
#include "saver/scene/route_line.h"
#include "saver/scene/scene_object.h"
#include "saver/scene/sun.h"
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

#include <vector>

class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override { resetScene(2024); }
    void TearDown() override {
        sceneList.destroyAll();
        Sun::forcedKind = -1;
        UseFastCodec.value = 0;
        SidebandData.value = 0;
        useSystemTime();
    }

    static void resetScene(uint32_t seed) {
        sceneList.destroyAll();
        camera = Camera3d();
        screenInfo.clientWidth = screenInfo.screenWidth = 800;
        screenInfo.clientHeight = screenInfo.screenHeight = 600;
        camera.resize(800, 600);
        frameClock.frameSeconds = 0.02;
        useDrivenTime(1000000000);
        UseFastCodec.value = 0;
        SidebandData.value = 0;
        Sun::targetRolled = false;
        Sun::targetCount = 0;
        Sun::lastSpawnMilliseconds = 0;
        Sun::forcedKind = -1;
        RouteLine::liveCount = 0;
        RouteLine::routePointSet = false;
        RouteLine::routePoint = Vec3();
        RouteLine::full = false;
        seedRand15(seed);
    }

    // Scene objects of one class, newest first.
    template <class T> static std::vector<T*> all() {
        std::vector<T*> found;
        for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
            if (auto* t = dynamic_cast<T*>(o)) {
                found.push_back(t);
            }
        }
        return found;
    }
};

// A week of flight at full speed: the picture must be as steady at the end as at the start, and
// the scene must not grow. The camera is moved on in a few jumps between runs of real frames (a
// week frame by frame would take days); every frame in between is an ordinary saver frame.
//
// KESTROVA_SOAK_HOPS (jumps across the week, default 1) and KESTROVA_SOAK_SECONDS (saver seconds
// flown after each jump, default 12) make the soak longer; scripts/soak.sh runs the long one.
#include "platform/posix/allocator_tuning.h"
#include "saver/camera/camera3d.h"
#include "saver/host/frame_clock.h"
#include "saver/scene/nebula.h"
#include "saver/scene/route_line.h"
#include "saver/scene/star.h"
#include "saver/scene/sun.h"
#include "tests/gl/offscreen_saver.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr double kFrameSeconds = 0.04;
constexpr double kWeekSeconds = 7 * 24 * 3600.0;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

// Resident memory of this process now, in kilobytes (Linux /proc).
long residentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::atol(line + 6);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kb;
}

int sceneObjects() {
    int n = 0;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        ++n;
    }
    return n;
}

// Where GL itself puts a star on the window: the star's own drawing in feedback mode, so the
// single-precision vertex and matrix arithmetic of the driver is what is measured.
bool drawnAt(Star& star, double& x, double& y) {
    GLfloat buffer[16];
    glFeedbackBuffer(16, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    camera.apply();
    glDisable(GL_DEPTH_TEST);
    star.render();
    const GLint values = glRenderMode(GL_RENDER);
    if (values < 4 || buffer[0] != GL_POINT_TOKEN) {
        return false;
    }
    x = buffer[1];
    y = buffer[2];
    return true;
}

// A star well inside the view, off centre (so that it moves), that lives for `frames` more.
Star* starToFollow(int frames) {
    const double travel = frames * kFrameSeconds * camera.speed;
    Star* best = nullptr;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        if (o->asStar() == nullptr) {
            continue;
        }
        auto* star = static_cast<Star*>(o->asStar());
        const double ahead = camera.eye.z - star->position.z;
        const double coneAtEnd = (ahead - travel) * 0.0000125 * Star::starFieldRadius;
        if (ahead > 65000 && ahead < 79000 && star->lateral < 0.4 * coneAtEnd &&
            star->lateral > 0.15 * coneAtEnd && star->fade > 0.5) {
            best = star;
        }
    }
    return best;
}

// Flies `frames` frames following one star; the largest second difference of its drawn path.
double worstSecondDifference(OffscreenSaver& saver, int frames) {
    Star* star = starToFollow(frames);
    if (star == nullptr) {
        ADD_FAILURE() << "no star to follow";
        return 1e9;
    }
    std::vector<double> xs, ys;
    for (int i = 0; i < frames; ++i) {
        saver.paintOne(kFrameSeconds);
        double x = 0, y = 0;
        if (!drawnAt(*star, x, y)) {
            ADD_FAILURE() << "the followed star was not drawn in frame " << i;
            return 1e9;
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    double worst = 0;
    for (size_t i = 2; i < xs.size(); ++i) {
        const double dx = xs[i] - 2 * xs[i - 1] + xs[i - 2];
        const double dy = ys[i] - 2 * ys[i - 1] + ys[i - 2];
        worst = std::max(worst, std::hypot(dx, dy));
    }
    // It did move: a frozen path would pass trivially.
    EXPECT_GT(std::hypot(xs.back() - xs.front(), ys.back() - ys.front()), 2.0);
    return worst;
}

void checkBounded(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_LE(Star::liveCount, kStarPopulation);
    EXPECT_GT(Star::liveCount, 1500);
    EXPECT_LE(Sun::liveCount, 40);
    EXPECT_LE(Nebula::liveCount, 10);
    EXPECT_LE(RouteLine::liveCount, 25);
    EXPECT_LE(sceneObjects(), kStarPopulation + 400); // suns bring glows and flares
}

TEST(LongFlightGl, AWeekOutTheStarsMoveAsSmoothlyAndTheSceneStaysTheSameSize) {
    const int hops = std::max(1, static_cast<int>(envNumber("KESTROVA_SOAK_HOPS", 1)));
    const double secondsPerHop = envNumber("KESTROVA_SOAK_SECONDS", 12);
    constexpr int kFollowFrames = 60;

    tuneAllocatorForFrames(); // as the programs do
    OffscreenSaver saver(kWidth, kHeight, 17);
    ASSERT_TRUE(saver.ready());
    saver.runFor(6, kFrameSeconds);
    const double startWorst = worstSecondDifference(saver, kFollowFrames);
    EXPECT_LT(startWorst, 0.05);
    checkBounded("at the start");
    saver.runFor(secondsPerHop, kFrameSeconds);
    const long startKb = residentKb();

    double endWorst = 0;
    long peakKb = startKb;
    for (int hop = 1; hop <= hops; ++hop) {
        // On to the hop's share of the week, at the camera's own speed.
        camera.eye.z -= kWeekSeconds / hops * camera.speed;
        saver.runFor(secondsPerHop, kFrameSeconds);
        checkBounded("after a jump");
        peakKb = std::max(peakKb, residentKb());
        endWorst = worstSecondDifference(saver, kFollowFrames);
    }
    EXPECT_LT(camera.eye.z, -kWeekSeconds * 3600 * 0.999);
    EXPECT_LT(endWorst, 0.05);
    // Nothing accumulates: a few megabytes of slack for the allocator and the driver. The address
    // sanitizer holds freed blocks in its quarantine (up to 256 MB), so there resident memory
    // says nothing about what the saver keeps.
    if (!kAddressSanitizer) {
        EXPECT_LT(peakKb - startKb, 24 * 1024);
    }
    std::printf("long flight: eye z %.0f, worst second difference %.5f px at the start, %.5f px "
                "at the end; resident %ld kB, peak %ld kB after %d jumps\n",
                camera.eye.z, startWorst, endWorst, startKb, peakKb, hops);
}

} // namespace

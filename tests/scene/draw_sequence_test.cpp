// The frame pipeline's random draws against the step-by-step model: a minute of a seeded run at a
// fixed frame time, compared frame by frame (the generator's state after the frame, the log's
// lines, every sun, star, nebula and flare element with the values drawn for it). The test plays
// the cloud worker, so that pictures are ready whenever the spawner may take one and their
// coverage is known: sparse ones, which may flash, alternate with dense ones.
#include "platform/posix/allocator_tuning.h"
#include "saver/camera/random.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/scene/billboard.h"
#include "saver/scene/lens_flare.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/nebula.h"
#include "saver/scene/screen_sprite.h"
#include "saver/scene/star.h"
#include "saver/scene/sun.h"
#include "saver/settings/settings.h"
#include "tests/gl/offscreen_saver.h"
#include "tests/scene/draw_sequence_model.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

struct SequenceCase {
    const char* name;
    ModelRun run;
};

// GoogleTest picks this up to print a case by name instead of dumping its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

// The pipeline starts once per process: each case runs in a child of its own.
template <class Body> void inChildProcess(Body body) {
    // Empties the buffers before the fork; otherwise the child would inherit pending output and
    // print it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        // Failures recorded in the child do not reach the parent's test result, so the exit status
        // carries them. _exit leaves out the exit handlers and static destructors that the child
        // copied from the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run above differs";
}

double coverageOfPicture(int index) {
    return index % 2 == 0 ? 12.0 : 35.0; // sparse (flashes) and dense, by turns
}

void offerPicture(int index) {
    // Coverage and tint are written before the state is published, so a reader that sees the
    // picture as ready finds its values in place.
    cloudCoverage = coverageOfPicture(index);
    cloudTint = Vec3(60, 40, 80);
    publishCloudState(CloudReady);
}

// Absolute tolerance up to a magnitude of 1 and relative above it. Only the flares' axis positions
// use it; the other values must match exactly.
bool near(double a, double b) {
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b));
}

// The first difference between the scene list and the model, or "".
std::string difference(const DrawSequenceModel& model) {
    // Both lists run newest first, so they are compared in step. `i` counts only the scene objects
    // that have a counterpart in the model, and skipped ones do not advance it.
    const std::vector<const ModelObject*> expected = model.objects();
    size_t i = 0;
    std::ostringstream out;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        const bool drawsItsOwnNumbers = o->asLensFlare() != nullptr || o->asStar() != nullptr ||
                                        dynamic_cast<Sun*>(o) != nullptr ||
                                        dynamic_cast<Nebula*>(o) != nullptr;
        if (!drawsItsOwnNumbers) {
            continue; // parts and route lines draw nothing
        }
        // Checked before the model's entry is read, since the scene may hold more objects than the
        // model.
        if (i == expected.size()) {
            return "the scene list holds more objects than the model";
        }
        const ModelObject& m = *expected[i];
        out << "object " << i << ": ";
        const auto same = [](const Vec3& v, const ModelTriple& t) {
            return v.x == t.x && v.y == t.y && v.z == t.z;
        };
        if (auto* sun = dynamic_cast<Sun*>(o)) {
            if (m.type != ModelObject::Sun) {
                return out.str() + "a sun where the model has another object";
            }
            const Color4& c = sun->glow->color;
            if (sun->kind != m.kind || !same(sun->position, m.position) ||
                !same(sun->baseColor, m.baseColor) || sun->glow->size != m.glowDrawnSize ||
                c.r != m.glowColour[0] || c.g != m.glowColour[1] || c.b != m.glowColour[2] ||
                c.a != m.glowColour[3] || sun->brightness != m.brightness) {
                out << "sun kind " << sun->kind << " at " << sun->position.x << ", glow "
                    << sun->glow->size << " colour " << c.r << " " << c.g << " " << c.b
                    << "; model kind " << m.kind << " at " << m.position.x << ", glow "
                    << m.glowDrawnSize << " colour " << m.glowColour[0] << " " << m.glowColour[1]
                    << " " << m.glowColour[2];
                return out.str();
            }
        } else if (auto* star = static_cast<Star*>(o->asStar())) {
            if (m.type != ModelObject::Star || !same(star->position, m.position) ||
                !same(star->starColor, m.starColour) || star->pointSize != m.pointSize ||
                star->fade != m.fade || star->nearFactor != m.nearFactor) {
                return out.str() + "star differs";
            }
        } else if (auto* nebula = dynamic_cast<Nebula*>(o)) {
            if (m.type != ModelObject::Nebula || nebula->position.z != m.position.z ||
                nebula->maxFlashes != m.maxFlashes || nebula->flashes != m.flashes ||
                nebula->coverage != m.coverage) {
                out << "nebula at " << nebula->position.z << " flashes " << nebula->flashes << "/"
                    << nebula->maxFlashes << "; model " << m.position.z << " " << m.flashes << "/"
                    << m.maxFlashes;
                return out.str();
            }
        } else if (LensFlare* flare = o->asLensFlare()) {
            const Color4& c = flare->sprite->color;
            // The model keeps only the index it drew for the picture, so the texture is looked up
            // through that index.
            if (m.type != ModelObject::Flare ||
                flare->sprite->texture != lensFlareMgr.images[m.entry].texture ||
                flare->sprite->size != m.spriteSize || flare->intensity != m.intensity ||
                flare->redScale != m.scale[0] || flare->greenScale != m.scale[1] ||
                flare->blueScale != m.scale[2] || !near(flare->axisPos, m.axisPos)) {
                out << "flare axis " << flare->axisPos << "; model " << m.axisPos;
                return out.str();
            }
            if (flare->sprite->position.x != 0 && // placed: it has had an update with its sun
                (c.r != m.spriteColour[0] || c.g != m.spriteColour[1] ||
                 c.b != m.spriteColour[2])) {
                out << "flare colour " << c.r << " " << c.g << " " << c.b << "; model "
                    << m.spriteColour[0] << " " << m.spriteColour[1] << " " << m.spriteColour[2];
                return out.str();
            }
        }
        // Drops the prefix of the object that matched, so a later message names only the one that
        // differs.
        out.str("");
        ++i;
    }
    // Leftover model entries count as a difference too; the loop alone would not notice them.
    return i == expected.size() ? "" : "the model holds more objects than the scene list";
}

void compareRun(const ModelRun& run) {
    // These settings are put in place before the saver is constructed, so that its start-up
    // already runs with the values the model gets.
    UseFastCodec.value = run.fastCodec ? 1 : 0;
    SidebandData.value = run.sideband ? 1 : 0;
    Sun::forcedKind = run.forcedKind;
    IPResFailures.value = 0;
    tuneAllocatorForFrames(); // as the programs do: the driver's buffers stay in the heap
    // A texture limit of one pixel leaves the saver without a worker: the test is the worker.
    OffscreenSaver saver(OffscreenStart{.width = run.width,
                                        .height = run.height,
                                        .seed = run.seed,
                                        .maxTextureSize = 1,
                                        .connectionSequence = run.connectionSequence});
    ASSERT_TRUE(saver.ready());
    cloudImageSize = 2;
    // Room for 2 by 2 pixels of four bytes, matching the size set above.
    cloudImage = static_cast<unsigned char*>(std::calloc(2 * 2, 4)); // freed by the teardown
    int picture = 0;
    offerPicture(picture);

    DrawSequenceModel model(run);
    // Compared before any frame, so a mismatch here points to the start-up draws and not to the
    // pipeline.
    ASSERT_EQ(rand15State(), model.generatorState()) << "start-up";
    EXPECT_EQ(feedNumber, model.feed());
    EXPECT_EQ(channelNumber, model.channel());

    int nebulae = 0;
    int reveal = -1;
    const double frameSeconds = run.frameNanoseconds / 1e9;
    // Rounded, because the division need not come out whole: 33333333 ns gives slightly over 1800
    // and must count as 1800. At 20 ms it is 3000 frames.
    const int frames = static_cast<int>(std::lround(60 / frameSeconds));
    for (int frame = 1; frame <= frames; ++frame) {
        // Read before painting, because `picture` moves on as soon as this one has been taken.
        const double coverage = coverageOfPicture(picture);
        saver.paintOne(frameSeconds);
        model.frame(true, coverage);
        const std::string where = "frame " + std::to_string(frame);
        // The state depends on the seed and the number of draws, so equal states mean that both
        // sides drew equally often. They say nothing about how the numbers were used, which is
        // what the checks below compare.
        ASSERT_EQ(rand15State(), model.generatorState()) << where << ": the draws differ";
        ASSERT_EQ(currentConnectionStep, model.connectionStep()) << where;
        // Dots and endings are appended at random, so the texts show whether the log's draws were
        // put to the same use.
        for (int s = 0; s < kConnectionStepCount; ++s) {
            ASSERT_EQ(connectionSteps[s].text, model.stepText(s)) << where << ", step " << s;
        }
        const std::string diff = difference(model);
        ASSERT_EQ(diff, "") << where;
        if (model.tookPicture()) {
            // The model has taken the picture, so the saver must have moved its state on as well.
            // Only then is the next one offered, which keeps the `true` passed to model.frame()
            // correct for every frame.
            ASSERT_NE(cloudState.load(), CloudReady) << where;
            offerPicture(++picture);
            ++nebulae;
        }
        // Remembers only the first frame with a complete log; runs without the log get frame 1.
        if (reveal < 0 && model.connectionStep() == kConnectionStepCount) {
            reveal = frame;
        }
    }
    // What the minute went through, so that the comparison covered something.
    const int suns = model.sunsMade(0) + model.sunsMade(1) + model.sunsMade(2) + model.sunsMade(3);
    EXPECT_GT(suns, 10);
    EXPECT_GT(model.flaresMade(), 0);
    EXPECT_GT(nebulae, 1);
    EXPECT_LT(reveal, frames) << "the scene was shown";
    std::printf("suns made %d (close %d, giant %d, nova %d), flare elements %d, nebulae %d, "
                "flashes %d double and %d triple, scene from frame %d\n",
                suns, model.sunsMade(1), model.sunsMade(2), model.sunsMade(3), model.flaresMade(),
                nebulae, model.flashesShown(2), model.flashesShown(3), reveal);
}

class DrawSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(DrawSequence, AMinuteOfThePipelineDrawsAsTheModel) {
    // An ASSERT that fails inside compareRun() leaves only that function; inChildProcess() then
    // turns the recorded failure into the exit status.
    inChildProcess([] { compareRun(GetParam().run); });
}

// The connection sequence stays on by default and the kind is not forced, so this run covers the
// log's draws and the change to the scene.
ModelRun withLog(uint32_t seed) {
    return ModelRun{.seed = seed, .width = 160, .height = 120, .frameNanoseconds = 20000000};
}

// Skips the log, so flares and flashes can be drawn from the first frames on. A kind of -1 keeps
// the rolled kinds, and any other value makes every sun of that kind.
ModelRun sceneAtOnce(uint32_t seed, int kind, bool fast, int64_t frameNanoseconds) {
    return ModelRun{.seed = seed,
                    .width = 144, // small and wide: the glows' fill is not what is tested
                    .height = 96,
                    .connectionSequence = false,
                    .fastCodec = fast,
                    .sideband = true,
                    .forcedKind = kind,
                    .frameNanoseconds = frameNanoseconds};
}

// Rare kinds are forced, because a minute of rolled suns may hold none: kind 1 comes up once in 75
// rolls. Frame times differ between runs since they change the odds in due(). The names become
// part of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Runs, DrawSequence,
    ::testing::Values(SequenceCase{"log_then_scene", withLog(1)},
                      SequenceCase{"rolled_kinds", sceneAtOnce(77, -1, false, 40000000)},
                      SequenceCase{"close", sceneAtOnce(5, Close, false, 40000000)},
                      SequenceCase{"giant_fast", sceneAtOnce(9, Giant, true, 40000000)},
                      SequenceCase{"giant", sceneAtOnce(13, Giant, false, 33333333)},
                      SequenceCase{"nova", sceneAtOnce(21, Nova, false, 40000000)},
                      SequenceCase{"nova_fast", sceneAtOnce(22, Nova, true, 25000000)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

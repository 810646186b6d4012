// The log and the readouts through the real frame pipeline on the headless context, read back.
#include "saver/host/frame_clock.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/overlay/overlay_layout.h"
#include "saver/overlay/readouts.h"
#include "saver/settings/settings.h"
#include "tests/gl/offscreen_saver.h"

#include "common/product.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kLit = 60; // text is white; faint stars stay below this

// Lit pixels of one text row: the capitals' rows around the line's middle y (a fraction), clear
// of the rows 10 pixels above and below.
struct Band {
    int count = 0;
    int left = -1;
    int right = -1;
};

Band band(const Image& image, double y, int x0 = 0, int x1 = kWidth) {
    // The pipeline snaps the line's middle to whole pixels, counted from the bottom edge.
    const int middle = image.height - static_cast<int>((1 - y) * image.height + 0.5);
    Band b;
    for (int row = middle - 4; row <= middle + 4; ++row) {
        for (int x = x0; x < x1; ++x) {
            if (row >= 0 && row < image.height && image.brightest(x, row) > kLit) {
                ++b.count;
                b.left = b.left < 0 ? x : std::min(b.left, x);
                b.right = std::max(b.right, x);
            }
        }
    }
    return b;
}

int litIn(const Image& image, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            lit += image.brightest(x, y) > kLit ? 1 : 0;
        }
    }
    return lit;
}

// The text's glyphs start at the left point and take 8 pixels a character.
void expectTextAt(const Band& b, double x, size_t length) {
    const int start = static_cast<int>(x * kWidth + 0.5);
    EXPECT_NEAR(b.left, start, 2);
    EXPECT_LE(b.right, start + static_cast<int>(length) * 8);
    EXPECT_GE(b.right, start + static_cast<int>(length - 1) * 8 - 2);
}

// The minute of the hour decides the labels' line: local time is UTC here, and the driven
// calendar starts at 22:13:20.
void useUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(ConnectionLogGl, LinesStandOneRowApartFromTheTopLeftOverABlackScene) {
    useUtc();
    // A texture limit of one pixel leaves the saver without a cloud worker: a nebula arrives
    // when the worker's thread gets its turn, so with one the frames would depend on the load.
    OffscreenSaver saver(
        OffscreenStart{.width = kWidth, .height = kHeight, .seed = 4, .maxTextureSize = 1});
    ASSERT_TRUE(saver.ready());
    UCS.value = 6; // no hardware notes
    // Every spawner draws from the same generator, so when the first step completes depends on
    // the whole scene: paint until it has, then the second step's line stands below it.
    for (int frame = 0; frame < 1000 && currentConnectionStep < 1; ++frame) {
        saver.paintOne(0.04);
    }
    ASSERT_EQ(currentConnectionStep, 1);
    const Image image = saver.grab();
    const std::string lines[] = {
        kConnectionNoticeLine,
        "",
        "If any of the connection steps below fail, please try again later.",
        "",
        connectionSteps[0].text,
        connectionSteps[1].text};
    const double step = rowStep();
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(lines[row]);
        const Band b = band(image, 0.02 + row * step);
        if (lines[row].empty()) {
            EXPECT_EQ(b.count, 0);
        } else {
            expectTextAt(b, 0.02, lines[row].size());
        }
    }
    EXPECT_EQ(lines[4].substr(lines[4].size() - 3), " OK");
    // Nothing of the scene yet; the channel label in its corner.
    EXPECT_EQ(litIn(image, 0, kHeight * 2 / 5, kWidth, kHeight * 4 / 5), 0);
    expectTextAt(band(image, labelLineY(13)), rightAlignedX(std::strlen(kChannelLabelText)),
                 std::strlen(kChannelLabelText));

    // Once the last step completes the log goes and the scene and the feed label come.
    for (int frame = 0; frame < 3000 && !connectionFinished(); ++frame) {
        saver.paintOne(0.1);
    }
    ASSERT_TRUE(connectionFinished());
    saver.runFor(2.0);
    const Image scene = saver.grab();
    EXPECT_GT(litIn(scene, 0, kHeight * 2 / 5, kWidth, kHeight * 4 / 5), 100);
    char feed[128];
    formatFeedLabel(feed, sizeof feed, feedNumber, channelNumber, readWallClockSeconds(),
                    readMilliseconds());
    // Stars may stand in the label's row too: the text is where the lit pixels crowd.
    const double y = labelLineY(localMinuteNow());
    const int start = static_cast<int>(0.01 * kWidth + 0.5);
    const int end = start + static_cast<int>(std::strlen(feed)) * 8;
    const Band label = band(scene, y, 0, end);
    EXPECT_GT(label.count, 300);
    EXPECT_NEAR(label.left, start, 2);
    EXPECT_LT(band(scene, y, end, kWidth * 2 / 3).count, 20);
}

TEST(ConnectionLogGl, With947TheFirstFrameShowsTheFeedLabelAndNoLog) {
    useUtc();
    OffscreenSaver saver(
        OffscreenStart{.width = kWidth, .height = kHeight, .seed = 4, .connectionSequence = false});
    ASSERT_TRUE(saver.ready());
    UCS.value = 6;
    saver.paintOne(0.04);
    EXPECT_TRUE(connectionFinished());
    const Image image = saver.grab();
    EXPECT_EQ(litIn(image, 0, 0, kWidth / 2, kHeight / 3), 0);
    char feed[128];
    formatFeedLabel(feed, sizeof feed, feedNumber, channelNumber, readWallClockSeconds(),
                    readMilliseconds());
    expectTextAt(band(image, labelLineY(13), 0, kWidth * 2 / 3), 0.01, std::strlen(feed));
}

// Redraws only the overlay pass with the state a case sets.
Image overlaysOnly(OffscreenSaver& saver) {
    glClear(GL_COLOR_BUFFER_BIT);
    drawOverlays();
    return saver.grab();
}

TEST(ReadoutsGl, ShowTextOverlaysGatesOnlyTheLabelsAndTheNotesFollowStartsTimeAndDisplay) {
    useUtc();
    // Text off as far as the start goes: ShowTextOverlays 0, VideoHz 0, UCS past 5.
    OffscreenSaver saver(
        OffscreenStart{.width = kWidth, .height = kHeight, .seed = 4, .textOverlays = false});
    ASSERT_TRUE(saver.ready());
    saver.paintOne(0.04);
    ASSERT_FALSE(connectionFinished());
    Image image = saver.grab();
    EXPECT_GT(band(image, 0.02).count, 100); // the log still runs
    EXPECT_EQ(band(image, labelLineY(13)).count, 0);

    VideoHz.value = 1;
    frameClock.framesPerSecond = 59.6; // shown rounded: "60"
    image = overlaysOnly(saver);
    expectTextAt(band(image, 0.01 * kHeight / kWidth, kWidth * 17 / 20, kWidth), rightAlignedX(2),
                 2);
    VideoHz.value = 0;

    const struct {
        int starts;
        double seconds;
        bool accelerated;
        int colourBits;
        bool performanceNote, colourNote;
    } cases[] = {
        {0, 0.0, false, 32, true, false},  {5, 14.9, false, 16, true, true},
        {6, 0.0, false, 16, false, false}, {0, 15.0, false, 16, false, false},
        {1, 3.0, true, 16, false, true},   {1, 3.0, true, 24, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "UCS " << c.starts << " at " << c.seconds << " s, "
                                        << c.colourBits << " bits");
        UCS.value = c.starts;
        frameClock.secondsSinceStart = c.seconds;
        screenInfo.hardwareAccelerated = c.accelerated;
        screenInfo.colourBits = c.colourBits;
        image = overlaysOnly(saver);
        EXPECT_EQ(band(image, 0.805).count > 100, c.performanceNote);
        EXPECT_EQ(band(image, 0.86).count > 100, c.colourNote);
    }
}

// Text cut by the window's edge leaves lit pixels on the outermost columns and rows.
int litOnTheEdges(const Image& image) {
    const int w = image.width;
    const int h = image.height;
    return litIn(image, 0, 0, 2, h) + litIn(image, w - 2, 0, w, h) + litIn(image, 0, 0, w, 1) +
           litIn(image, 0, h - 1, w, h);
}

TEST(ReadoutsGl, AtTheSmallestWindowTheLogNotesAndLabelsStayInside) {
    useUtc();
    OffscreenSaver saver(OffscreenStart{.width = 320, .height = 240, .seed = 4});
    ASSERT_TRUE(saver.ready());
    UCS.value = 0; // the performance note too (the context is software)
    // Every few frames while the log grows to its last step.
    for (int frame = 0; frame < 200 && currentConnectionStep < 12; ++frame) {
        saver.paintOne(0.1);
        if (frame % 4 == 0) {
            ASSERT_EQ(litOnTheEdges(saver.grab()), 0) << "frame " << frame;
        }
    }
    EXPECT_EQ(litOnTheEdges(saver.grab()), 0);
    EXPECT_EQ(currentConnectionStep, 12); // the longest log, scrolled
    for (const int minute : {13, 15}) {   // bottom line, top line
        SCOPED_TRACE(minute);
        useDrivenTime(0, 1700000000 + (minute - 13) * 60); // 22:13:20 or 22:15:20 UTC
        currentConnectionStep = kConnectionStepCount;      // feed label instead of the log
        const Image image = overlaysOnly(saver);
        EXPECT_EQ(litOnTheEdges(image), 0);
        EXPECT_GT(litIn(image, 0, 0, 320, 240), 1000);
    }
}

TEST(ConnectionLogGl, APreviewAdvancesTheSequenceButNeverDrawsIt) {
    OffscreenSaver saver(OffscreenStart{.width = 320, .height = 240, .seed = 4, .preview = true});
    ASSERT_TRUE(saver.ready());
    saver.runFor(0.5);
    const Image early = saver.grab();
    const int stepEarly = currentConnectionStep;
    saver.runFor(6.0);
    EXPECT_GT(currentConnectionStep, stepEarly);
    EXPECT_TRUE(early.rgb == saver.grab().rgb);
}

} // namespace

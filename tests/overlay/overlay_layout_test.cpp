#include "saver/host/screen_info.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/overlay/font.h"
#include "saver/overlay/overlay_layout.h"
#include "saver/overlay/readouts.h"

#include "common/product.h"
#include "saver/camera/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

void useWindow(int width, int height, int scale = 1) {
    screenInfo.clientWidth = screenInfo.screenWidth = width;
    screenInfo.clientHeight = screenInfo.screenHeight = height;
    screenInfo.textScale = scale;
}

// Minute of the hour and screen height: the labels' line.
TEST(OverlayLayout, LabelsStandOnTheBottomLineAndOnTheTopLineEveryQuarterHour) {
    const struct {
        int minute;
        bool top;
    } minutes[] = {{0, true},   {1, false}, {14, false}, {15, true},
                   {29, false}, {30, true}, {45, true},  {59, false}};
    for (const int height : {240, 600, 768, 2160}) {
        useWindow(height * 4 / 3, height);
        for (const auto& m : minutes) {
            SCOPED_TRACE(testing::Message() << height << " high, minute " << m.minute);
            EXPECT_EQ(labelsOnTopLine(m.minute), m.top);
            // Below 400 pixels the top line moves down so that brackets and ascenders stay in.
            const double top = height >= 400 ? 0.015 : 6.0 / height;
            EXPECT_DOUBLE_EQ(labelLineY(m.minute), m.top ? top : 1 - 16.0 / height - 0.004);
        }
    }
    useWindow(1024, 768);
    EXPECT_NEAR(labelLineY(12), 0.97517, 1e-5);
    EXPECT_DOUBLE_EQ(rightAlignedX(2), 1 - 16.0 / 1024 - 0.01); // 0.974375
}

TEST(OverlayLayout, RowsBreakAtTheLastSpaceThatFitsElseInTheWord) {
    const struct {
        const char* text;
        size_t maxChars;
        size_t length, next;
    } cases[] = {
        {"short", 10, 5, 5},      {"exactly ten", 11, 11, 11},
        {"abc def ghi", 7, 7, 8}, // the space right after the room is dropped
        {"abc def ghi", 6, 3, 4}, // back to the earlier space
        {"abcdefghij", 4, 4, 4},  // no space: cut in the word
        {" abcdefgh", 4, 4, 4},   // a leading space makes no empty row
        {"........OK", 4, 4, 4},  {"anything", 0, 1, 1}, // no room at all still moves on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.maxChars);
        const TextRow row = nextRow(c.text, std::strlen(c.text), c.maxChars);
        EXPECT_EQ(row.length, c.length);
        EXPECT_EQ(row.next, c.next);
    }
    EXPECT_EQ(rowCount("", 5), 1);
    EXPECT_EQ(rowCount("NOTE: Inadequate video performance.", 20), 2);
}

// The log as it stands at its longest usual moment: the header and all 13 steps with dots.
int fullLogRows() {
    seedRand15(77);
    setUpConnection();
    int rows = logRowCount(kConnectionNoticeLine) + logRowCount("") * 2 +
               logRowCount("If any of the connection steps below fail, please try again later.");
    for (int i = 0; i < kConnectionStepCount; ++i) {
        std::string line = std::string(connectionSteps[i].text) + "............ OK";
        rows += logRowCount(line.c_str());
    }
    return rows;
}

TEST(OverlayLayout, AtEverySizeAndTextScaleTextStaysLegibleAndInsideTheWindow) {
    const struct {
        int width, height;
        bool asPlaced; // at scale 1: rows 0.02 apart and every log line on one row
    } sizes[] = {{320, 240, false}, {640, 480, false},  {800, 600, false},
                 {1024, 768, true}, {1920, 1080, true}, {3840, 2160, true}};
    for (const auto& s : sizes) {
        for (const int asked : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " at " << asked);
            useWindow(s.width, s.height, asked);
            const int scale = textScale();
            // The text is as large as asked wherever the window has the room of a 320 x 240
            // screen for each step; the layout is then that of the window divided by the scale.
            EXPECT_EQ(scale, std::min(asked, std::min(s.width / 320, s.height / 240)));
            const double step = rowStep();
            EXPECT_GE(step * s.height, kMinRowPixels * scale - 1e-9); // rows never overlap
            // Every log row ends inside the right margin.
            const double character = 8.0 * scale;
            EXPECT_LE(0.02 * s.width + rowCharacters(0.02) * character, 0.98 * s.width + 1e-9);
            EXPECT_LE(0.01 * s.width + rowCharacters(0.01) * character, 0.99 * s.width + 1e-9);
            // The rows kept, even with one moved down past the channel label, end a row above
            // the performance note.
            EXPECT_GE(belowTopEdge(0.02) * s.height, kTopRowPixels * scale - 1e-9);
            EXPECT_LE(belowTopEdge(0.02) + logRowsThatFit() * step, 0.805 - step + 1e-9);
            // The bottom line's squares end inside the bottom edge.
            EXPECT_LE(labelLineY(1) * s.height + 8 * scale, s.height + 1e-9);
            const int rows = fullLogRows();
            if (s.asPlaced && scale == 1) {
                EXPECT_DOUBLE_EQ(step, 0.02);
                EXPECT_EQ(rows, 4 + kConnectionStepCount);
                EXPECT_LE(rows, logRowsThatFit());
            }
            // The channel label fits the width with its margin.
            EXPECT_GE(rightAlignedX(std::strlen(kChannelLabelText)), 0.0);
        }
    }
}

// 3840 x 2160 at scale 2 is laid out as 1920 x 1080 at scale 1: the same fractions, every pixel
// rule twice as large.
TEST(OverlayLayout, ADenseScreenKeepsTheFractionsOfItsHalfSize) {
    useWindow(1920, 1080, 1);
    const double step = rowStep();
    const double top = belowTopEdge(0.015);
    const double bottom = labelLineY(1);
    const double right = rightAlignedX(std::strlen(kChannelLabelText));
    const size_t characters = rowCharacters(0.02);
    const int fit = logRowsThatFit();
    useWindow(3840, 2160, 2);
    EXPECT_DOUBLE_EQ(rowStep(), step);
    EXPECT_DOUBLE_EQ(belowTopEdge(0.015), top);
    EXPECT_DOUBLE_EQ(labelLineY(1), bottom);
    EXPECT_DOUBLE_EQ(1 - 32.0 / 2160 - 0.004, bottom);
    EXPECT_DOUBLE_EQ(rightAlignedX(std::strlen(kChannelLabelText)), right);
    EXPECT_EQ(rowCharacters(0.02), characters);
    EXPECT_EQ(logRowsThatFit(), fit);
    EXPECT_EQ(fullLogRows(), 4 + kConnectionStepCount);
}

TEST(TextScale, IsTheNearestWholeMultipleOf96Dpi) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {
        {96, 1},  {120, 1}, {144, 2}, {168, 2}, {192, 2},  {288, 3}, {72, 1},       {143, 1},
        {240, 3}, {384, 4}, {960, 4}, {0, 1},   {-192, 1}, {NAN, 1}, {INFINITY, 1}, // no larger
                                                                                    // than 4;
                                                                                    // nonsense is 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(textScaleForDpi(c.dpi), c.scale);
    }
}

TEST(FeedLabel, StampCountsFrom2002ChristmasEveLessADayPerFeedIn64Bits) {
    constexpr int64_t kEpoch = 1040688000; // 2002-12-24 00:00:00 UTC
    EXPECT_EQ(feedTimestampSeconds(kEpoch + 12 * 86400 + 5, 12), 5);
    EXPECT_EQ(feedTimestampSeconds(kEpoch, 199), -199 * 86400);
    // 2100-01-01: past what a 32-bit stamp holds.
    EXPECT_EQ(feedTimestampSeconds(4102444800, 0), 4102444800 - kEpoch);
    EXPECT_GT(feedTimestampSeconds(4102444800, 0), int64_t{INT32_MAX});
}

TEST(FeedLabel, TextShowsFeedChannelAndTheStampWithTheMillisecondFraction) {
    constexpr int64_t kWall = 1040688000 + 12 * 86400 + 100;
    const struct {
        uint32_t milliseconds;
        const char* text;
    } cases[] = {
        {123456, "FEED 12 / CHANNEL 7 / TIMESTAMP 100.46"},
        {4000, "FEED 12 / CHANNEL 7 / TIMESTAMP 100.00"},
        {4294967040u, "FEED 12 / CHANNEL 7 / TIMESTAMP 100.04"}, // near the count's wrap
    };
    for (const auto& c : cases) {
        char text[128];
        formatFeedLabel(text, sizeof text, 12, 7, kWall, c.milliseconds);
        EXPECT_STREQ(text, c.text);
    }
    char late[128];
    formatFeedLabel(late, sizeof late, 0, 49, 4102444800, 0);
    EXPECT_STREQ(late, "FEED 0 / CHANNEL 49 / TIMESTAMP 3061756800.00");
}

} // namespace

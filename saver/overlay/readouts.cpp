#include "saver/overlay/readouts.h"

#include "common/product.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/vec3.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/overlay/font.h"
#include "saver/overlay/overlay_layout.h"
#include "saver/settings/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

double logLineY = 0.02;

namespace {

const Color4 kWhite(1, 1, 1, 1);
constexpr double kLogLeft = 0.02;
constexpr double kFeedLeft = 0.01;
constexpr double kNoteMargin = 0.01;
constexpr double kPerformanceNoteY = 0.805;
constexpr int64_t kFeedEpoch = 1040688000; // 2002-12-24 00:00:00 UTC
constexpr int64_t kSecondsPerDay = 86400;

int logRowsToSkip = 0;

// `length` bytes of `text` as a terminated text in `buffer` (rows are at most one window wide).
const char* terminated(char* buffer, size_t size, const char* text, size_t length) {
    length = std::min(length, size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

void drawRow(double x, double y, const char* text, size_t length) {
    char row[1024];
    drawText(x, y, kWhite, terminated(row, sizeof row, text, length));
}

// A note centred on one line or split in two; where even the halves are wider than the window,
// in as many centred rows as it takes.
void drawNote(double y, const char* text) {
    if (centredWrappedFits(text)) {
        drawCentredWrapped(y, kWhite, text);
        return;
    }
    const double lineStep =
        static_cast<double>(cellPixels()) / std::max(screenInfo.screenHeight, 1) * 1.05;
    forEachRow(text, rowCharacters(kNoteMargin), [&](const char* row, size_t length, int index) {
        char line[128];
        drawCentred(y + lineStep * index, kWhite, terminated(line, sizeof line, row, length));
    });
}

double textWidth(size_t length) {
    return textPixelWidth(length) / std::max(screenInfo.clientWidth, 1);
}

double channelLabelX() {
    return rightAlignedX(std::strlen(kChannelLabelText));
}

// A log row on the top line would run into the channel label standing there in minutes 0, 15,
// 30 and 45 on narrow windows: it goes one row lower.
void keepLogRowClearOfChannelLabel(size_t length) {
    if (ShowTextOverlays.value != 1 || !labelsOnTopLine(localMinuteNow()) ||
        std::abs(logLineY - labelLineY(0)) >= rowStep()) {
        return;
    }
    if (kLogLeft + textWidth(length + 1) > channelLabelX()) {
        logLineY += rowStep();
    }
}

} // namespace

int localMinuteNow() {
    static int64_t cachedSeconds = -1;
    static int cachedMinute = 0;
    const int64_t now = readWallClockSeconds();
    if (now != cachedSeconds) {
        const auto t = static_cast<std::time_t>(now);
        const std::tm* local = std::localtime(&t);
        cachedMinute = local != nullptr ? local->tm_min : 0;
        cachedSeconds = now;
    }
    return cachedMinute;
}

int64_t feedTimestampSeconds(int64_t wallClockSeconds, int feed) {
    return wallClockSeconds - kFeedEpoch - feed * kSecondsPerDay;
}

void formatFeedLabel(char* text, size_t size, int feed, int channel, int64_t wallClockSeconds,
                     uint32_t milliseconds) {
    const double seconds = milliseconds / 1000.0;
    const double fraction = seconds - std::floor(seconds);
    const double stamp = static_cast<double>(feedTimestampSeconds(wallClockSeconds, feed));
    std::snprintf(text, size, "FEED %d / CHANNEL %d / TIMESTAMP %.2f", feed, channel,
                  stamp + fraction);
}

void drawFrameRate() {
    if (VideoHz.value != 1) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", roundToInt(frameClock.framesPerSecond));
    const double aspect =
        static_cast<double>(screenInfo.clientWidth) / std::max(screenInfo.clientHeight, 1);
    drawText(rightAlignedX(std::strlen(text)), belowTopEdge(0.01 / aspect), kWhite, text);
}

void drawHardwareNotes() {
    if (UCS.get() >= 6 || !(frameClock.secondsSinceStart < 15.0)) {
        return;
    }
    if (!screenInfo.hardwareAccelerated) {
        drawNote(kPerformanceNoteY,
                 "NOTE: Inadequate video performance. Please update your videocard drivers.");
    }
    if (screenInfo.colourBits == 16) {
        drawNote(0.86, "NOTE: 16-bit color detected. Please use 24 or 32 bit color if possible.");
    }
}

void drawChannelLabel() {
    if (ShowTextOverlays.value != 1) {
        return;
    }
    drawText(channelLabelX(), labelLineY(localMinuteNow()), kWhite, kChannelLabelText);
}

void drawFeedLabel() {
    if (ShowTextOverlays.value != 1 || !connectionFinished()) {
        return;
    }
    char text[128];
    formatFeedLabel(text, sizeof text, feedNumber, channelNumber, readWallClockSeconds(),
                    readMilliseconds());
    const int minute = localMinuteNow();
    const double edgeY = labelLineY(minute);
    const size_t length = std::strlen(text);
    if (kFeedLeft + textWidth(length + 1) <= channelLabelX()) {
        drawText(kFeedLeft, edgeY, kWhite, text);
        return;
    }
    // Too narrow to share the line with the channel label: the feed label's rows stand next to
    // it, towards the middle of the window.
    const size_t room = rowCharacters(kFeedLeft);
    const int rows = rowCount(text, room);
    const bool top = labelsOnTopLine(minute);
    forEachRow(text, room, [&](const char* row, size_t rowLength, int index) {
        const double y = top ? edgeY + rowStep() * (index + 1) : edgeY - rowStep() * (rows - index);
        drawRow(kFeedLeft, y, row, rowLength);
    });
}

void logLine(const char* text) {
    forEachRow(text, rowCharacters(kLogLeft), [](const char* row, size_t length, int) {
        if (logRowsToSkip > 0) {
            --logRowsToSkip;
            return;
        }
        keepLogRowClearOfChannelLabel(length);
        drawRow(kLogLeft, logLineY, row, length);
        logLineY += rowStep();
    });
}

void resetLogLines() {
    logLineY = belowTopEdge(0.02);
    logRowsToSkip = 0;
}

int logRowCount(const char* text) {
    return rowCount(text, rowCharacters(kLogLeft));
}

int logRowsThatFit() {
    // Rows fit while they stay a row above the performance note; one row is kept spare for a
    // row moved down past the channel label.
    const double step = rowStep();
    return std::max(1, static_cast<int>((kPerformanceNoteY - step - belowTopEdge(0.02)) / step));
}

void scrollLog(int totalRows) {
    logRowsToSkip = std::max(0, totalRows - logRowsThatFit());
}

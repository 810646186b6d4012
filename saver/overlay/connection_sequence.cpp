/*
 * Keeps the log as an array of texts that are built once and then edited in place, with one index
 * marking the step in progress. setUpConnection must run first, as it writes the texts and mean
 * times and sets the index. stepConnection then adds to the current line and moves the index on,
 * while drawConnection hands the lines up to that index to the log functions of the readouts.
 */
#include "saver/overlay/connection_sequence.h"

#include "common/product.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/overlay/readouts.h"
#include "saver/settings/settings.h"

#include <cstdio>
#include <cstring>

ConnectionStep connectionSteps[kConnectionStepCount];
int currentConnectionStep = 0;
int feedNumber = 0;
int channelNumber = 0;

namespace {

struct StepStart {
    const char* text; // null: made at set-up
    double meanSeconds;
};

// The order matters: setUpConnection fills the null entries by the fixed indexes 5, 6 and 12, so a
// step inserted before one of them needs the number there changed too.
constexpr StepStart kSteps[kConnectionStepCount] = {
    {"Contacting NASA Guest Admin server...", 1.5},
    {"Logging in to Satellite Services as guest...", 1.0},
    {"Requesting access to Deep Space Probe video feeds...", 1.0},
    {"Searching for feed with vacant guest channels...", 5.0},
    {"Negotiating firewalls to feed relay server...", 1.0},
    {nullptr, 1.0}, // feed and channel
    {nullptr, 1.0}, // codec, by UseFastCodec
    {"Initializing data sideband codec...", 0.2},
    {"Initializing encryption codec...", 0.5},
    {"Initializing image enhancement filters...", 0.5},
    {"Initializing video buffers...", 0.5},
    {"Receiving probe coordinates...", 0.5},
    {nullptr, 4.0}, // coordinates
};

// A coordinate's size: 10,000,000 to 1,000,000,000 over the 15-bit range.
constexpr double kCoordinateScale = 30213.32438123722;
constexpr double kCoordinateBase = 10000000.0;

// Writes over the old terminator with the room left as the bound, so a long tail is cut rather
// than written past the array.
void append(ConnectionStep& step, const char* tail) {
    const size_t used = std::strlen(step.text);
    std::snprintf(step.text + used, sizeof step.text - used, "%s", tail);
}

} // namespace

void setUpConnection() {
    currentConnectionStep = IPResFailures.get() == kSkipConnectionValue ? kConnectionStepCount : 0;
    for (int i = 0; i < kConnectionStepCount; ++i) {
        std::snprintf(connectionSteps[i].text, sizeof connectionSteps[i].text, "%s",
                      kSteps[i].text != nullptr ? kSteps[i].text : "");
        connectionSteps[i].meanSeconds = kSteps[i].meanSeconds;
    }

    // The numbers are chosen even when the log is skipped: the feed label shows them.
    channelNumber = rand15() % 50;
    do {
        feedNumber = rand15() % 200;
    } while (feedNumber >= 51 && feedNumber <= 59);
    // Must follow the loop above, which leaves this text empty.
    std::snprintf(connectionSteps[5].text, sizeof connectionSteps[5].text,
                  "Connecting to relayed NASA feed %d on channel %d...", feedNumber, channelNumber);

    // All three sizes are drawn before any of the signs.
    double a = rand15() * kCoordinateScale + kCoordinateBase;
    double b = rand15() * kCoordinateScale + kCoordinateBase;
    double c = rand15() * kCoordinateScale + kCoordinateBase;
    randomSign(a);
    randomSign(b);
    randomSign(c);
    std::snprintf(connectionSteps[12].text, sizeof connectionSteps[12].text,
                  "Commencing video feed at coordinates (%10.2f, %10.2f, %10.2f)...", a, b, c);

    std::snprintf(connectionSteps[6].text, sizeof connectionSteps[6].text, "%s",
                  UseFastCodec.value == 1 ? "Initializing fast video decompression codec..."
                                          : "Initializing video decompression codec...");
}

void stepConnection() {
    if (connectionFinished()) {
        return;
    }
    ConnectionStep& step = connectionSteps[currentConnectionStep];
    // Both tests draw every frame, the dot test first.
    if (randomEventDue(0.25) && std::strlen(step.text) < kConnectionDotLimit) {
        append(step, ".");
    }
    // The line gets its ending before the index moves on, and the next step has its first try in
    // the next frame.
    if (randomEventDue(step.meanSeconds)) {
        append(step, " OK");
        ++currentConnectionStep;
    }
}

void drawConnection() {
    if (connectionFinished()) {
        return;
    }
    // Room for the four heading lines and all 13 steps: the return above keeps the index at 12 or
    // less, so at most 17 entries are used.
    const char* lines[4 + kConnectionStepCount] = {
        kConnectionNoticeLine, "",
        "If any of the connection steps below fail, please try again later.", ""};
    int count = 4;
    for (int i = 0; i <= currentConnectionStep; ++i) {
        lines[count++] = connectionSteps[i].text;
    }
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        rows += logRowCount(lines[i]);
    }
    // The reset comes first because it also clears the count of rows to skip that scrollLog sets;
    // the rows are counted beforehand because scrollLog needs the total.
    resetLogLines();
    scrollLog(rows);
    for (int i = 0; i < count; ++i) {
        logLine(lines[i]);
    }
}

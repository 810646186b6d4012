// The real kestrova under Xvfb with and without the desktop's Xft.dpi in the resource database,
// its text read back from the root window as a person would see it.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuickly = 15000; // ms for the saver to come up, on a loaded machine

// The channel label as the saver drew it before text could be scaled: the box of its glyphs at the
// bottom right of a 640 x 480 screen during the connection log, and the checksum of its pixels.
constexpr int kUnscaledLabelLeft = 466;
constexpr int kUnscaledLabelTop = 457;
constexpr int kUnscaledLabelWidth = 167;
constexpr int kUnscaledLabelHeight = 10; // capitals, and the rows the font picture blurs into
constexpr uint64_t kUnscaledLabelChecksum = 0x37d8b3519de1d2a7ULL;
constexpr unsigned kBright = 60; // a glyph's pixels, well above the font's near-black

struct Crop {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned long> rgb;
    unsigned long at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

bool bright(unsigned long pixel) {
    return ((pixel >> 16) & 0xff) > kBright || ((pixel >> 8) & 0xff) > kBright ||
           (pixel & 0xff) > kBright;
}

// The box of the glyphs' bright pixels in the bottom eleventh of the screen, where only the
// channel label stands while the connection log runs over a black scene (a hardware note's second
// line reaches down to just above it on small screens), and every pixel in that box.
Crop channelLabel(const WindowPixels& screen) {
    int left = screen.width, top = screen.height, right = -1, bottom = -1;
    for (int y = screen.height * 10 / 11; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (bright(screen.at(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    Crop crop;
    if (right < 0) {
        return crop;
    }
    crop = {left, top, right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            crop.rgb.push_back(screen.at(x, y));
        }
    }
    return crop;
}

uint64_t checksum(const Crop& crop) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned long pixel : crop.rgb) {
        hash = (hash ^ pixel) * 0x100000001b3ULL;
    }
    return hash;
}

// The labels move to the top line in minutes 0, 15, 30 and 45 of the local time: the saver runs
// in a time zone a few minutes off UTC in which the minute is 7 past a quarter now, so that the
// channel label stands on the bottom line for the next seven minutes.
std::string zoneAwayFromQuarterHours() {
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    const int ahead = ((7 - (utc != nullptr ? utc->tm_min : 0) % 15) + 15) % 15;
    char zone[32];
    std::snprintf(zone, sizeof zone, "TZ=XST-0:%02d", ahead); // local = UTC + ahead minutes
    return zone;
}

class TextScaleOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        x.writeSettings(""); // the connection log over a black scene
    }

    void mergeResources(const std::string& lines) {
        const std::string file = x.folder() + "/resources";
        std::ofstream(file) << lines;
        ASSERT_EQ(x.run({"xrdb", "-merge", file}), 0);
    }

    // Starts the full-screen saver, reads the channel label off the root window once it is
    // drawn, and ends the saver with a key.
    Crop labelOfARun(const std::vector<std::string>& switches) {
        std::vector<std::string> args = switches;
        args.push_back("/s");
        ChildProcess saver;
        EXPECT_TRUE(x.startSaver(saver, args, {zoneAwayFromQuarterHours()}));
        Crop label;
        const Window root = DefaultRootWindow(x.display());
        EXPECT_TRUE(eventually(
            [&] {
                label = channelLabel(readWindowPixels(x.display(), root));
                return label.width > 0;
            },
            kQuickly))
            << x.saverErrors();
        x.run({"xdotool", "key", "a"});
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << x.saverErrors();
        return label;
    }

    XSession x{"640x480x24"};
};

void expectUnscaled(const Crop& label) {
    EXPECT_EQ(label.left, kUnscaledLabelLeft);
    EXPECT_EQ(label.top, kUnscaledLabelTop);
    EXPECT_EQ(label.width, kUnscaledLabelWidth);
    EXPECT_EQ(label.height, kUnscaledLabelHeight);
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(checksum(label)));
    EXPECT_EQ(checksum(label), kUnscaledLabelChecksum) << "the label's pixels hash to " << text;
}

// Every pixel of `label` is a 2 x 2 square of the unscaled label's pixel.
void expectDoubled(const Crop& label, const Crop& unscaled) {
    ASSERT_EQ(label.width, 2 * unscaled.width);
    ASSERT_EQ(label.height, 2 * unscaled.height);
    int differing = 0;
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            differing += label.at(x, y) != unscaled.at(x / 2, y / 2) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // Still inside the screen with its margin.
    EXPECT_LE(label.left + label.width, kWidth - 0.01 * kWidth + 1);
    EXPECT_LT(label.top + label.height, kHeight);
}

TEST_F(TextScaleOnX, WithoutXftDpiTheTextIsAsItWasAndAt192DpiItIsTwiceAsLarge) {
    const Crop unscaled = labelOfARun({});
    expectUnscaled(unscaled);

    mergeResources("Xft.dpi: 192\n");
    const Crop scaled = labelOfARun({});
    expectDoubled(scaled, unscaled);

    // The run switch wins over the desktop's value.
    expectUnscaled(labelOfARun({"--text-scale", "1"}));
}

TEST_F(TextScaleOnX, TheSwitchScalesTheTextOnAnUnscaledDesktop) {
    mergeResources("Xft.dpi: 120\n"); // 125 %: nearer 96 than 192
    const Crop unscaled = labelOfARun({});
    expectUnscaled(unscaled);
    expectDoubled(labelOfARun({"--text-scale=2"}), unscaled);
}

} // namespace

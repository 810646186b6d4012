// The real kestrova under Xvfb with and without the desktop's Xft.dpi in the resource database,
// its text read back from the root window as a person would see it.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/channel_label.h"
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
    LabelCrop labelOfARun(const std::vector<std::string>& switches) {
        std::vector<std::string> args = switches;
        args.push_back("/s");
        ChildProcess saver;
        EXPECT_TRUE(x.startSaver(saver, args, {zoneAwayFromQuarterHours()}));
        LabelCrop label;
        const Window root = DefaultRootWindow(x.display());
        EXPECT_TRUE(eventually(
            [&] {
                const WindowPixels screen = readWindowPixels(x.display(), root);
                label = channelLabel(screen.width, screen.height, [&](int column, int row) {
                    return static_cast<uint32_t>(screen.at(column, row));
                });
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

void expectUnscaled(const LabelCrop& label) {
    EXPECT_EQ(label.left, kUnscaledLabelLeft);
    EXPECT_EQ(label.top, kUnscaledLabelTop);
    EXPECT_EQ(label.width, kUnscaledLabelWidth);
    EXPECT_EQ(label.height, kUnscaledLabelHeight);
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(checksum(label)));
    EXPECT_EQ(checksum(label), kUnscaledLabelChecksum) << "the label's pixels hash to " << text;
}

// Every pixel of `label` is a 2 x 2 square of the unscaled label's pixel, and it stays inside the
// screen with its margin.
void expectDoubled(const LabelCrop& label, const LabelCrop& unscaled) {
    EXPECT_EQ(label.width, 2 * unscaled.width);
    EXPECT_EQ(label.height, 2 * unscaled.height);
    EXPECT_EQ(pixelsNotDoubled(label, unscaled), 0);
    EXPECT_LE(label.left + label.width, kWidth - 0.01 * kWidth + 1);
    EXPECT_LT(label.top + label.height, kHeight);
}

TEST_F(TextScaleOnX, WithoutXftDpiTheTextIsAsItWasAndAt192DpiItIsTwiceAsLarge) {
    const LabelCrop unscaled = labelOfARun({});
    expectUnscaled(unscaled);

    mergeResources("Xft.dpi: 192\n");
    const LabelCrop scaled = labelOfARun({});
    expectDoubled(scaled, unscaled);

    // The run switch wins over the desktop's value.
    expectUnscaled(labelOfARun({"--text-scale", "1"}));
}

TEST_F(TextScaleOnX, TheSwitchScalesTheTextOnAnUnscaledDesktop) {
    mergeResources("Xft.dpi: 120\n"); // 125 %: nearer 96 than 192
    const LabelCrop unscaled = labelOfARun({});
    expectUnscaled(unscaled);
    expectDoubled(labelOfARun({"--text-scale=2"}), unscaled);
}

} // namespace

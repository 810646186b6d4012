// kestrova under KDE Plasma's compositor (a real headless KWin 5.27): `kestrova /s` comes to the
// Wayland host, covers the output above the windows and ends on a key, a button or a move of more
// than 4 px made through KWin's own input path; the wallpaper stays under the windows and lets
// input pass. Captures are what KWin shows.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/desktop/kwin_session.h"
#include "tests/wayland/picture_match.h"
#include "tests/x11/xscreensaver_user.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// A plain X window of this colour and place stands for the desktop the user was working on.
constexpr uint32_t kWindowColour = 0xc03080;
constexpr char kWindowColourName[] = "#c03080";
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 200;
constexpr char kWindowGeometry[] = "400x200+40+40";
constexpr int kWindowBottom = 40 + 200;
constexpr int kStarsSeen = 20;  // lit pixels in the middle that mean the star field is shown
constexpr int kQuickly = 20000; // ms for a start on a loaded machine
constexpr int kSettle = 1500;   // ms: past the first second, whose motion is ignored
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";
class KwinDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kwin.ready()) << kwin.kwinLog();
        kwin.writeSettings(kSceneAtOnce);
        ASSERT_TRUE(kwin.start(window,
                               {"xlogo", "-geometry", kWindowGeometry, "-bg", kWindowColourName,
                                "-fg", kWindowColourName},
                               {}, "window"));
        ASSERT_TRUE(eventually([&] { return kwin.capture().count(kWindowColour) > 0; }, kQuickly))
            << kwin.log("window");
    }

    // The output shows the saver's stars and nothing of the window under it.
    bool coveredWithStars() {
        const Capture shown = kwin.capture();
        return !shown.rgb.empty() && shown.count(kWindowColour) == 0 &&
               shown.litInTheMiddle() > kStarsSeen;
    }
    void startSaver(ChildProcess& saver) {
        ASSERT_TRUE(kwin.start(saver, {kwin.programPath(), "/s"}, {}, "kestrova"));
        ASSERT_TRUE(eventually([&] { return coveredWithStars(); }, kQuickly))
            << kwin.log("kestrova");
        EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << kwin.log("kestrova");
    }
    std::string programOf(const ChildProcess& saver) {
        std::error_code gone;
        return std::filesystem::read_symlink("/proc/" + std::to_string(saver.pid()) + "/exe", gone)
            .filename();
    }

    KwinSession kwin{KwinOptions{.width = kWidth, .height = kHeight, .xwayland = true}};
    ChildProcess window;
};

TEST_F(KwinDesktop, TheSaverComesToTheWaylandHostCoversTheWindowsAndEndsOnAKeyAClickOrAMove) {
    const std::vector<std::pair<const char*, std::function<bool()>>> closers = {
        {"a key", [&] { return kwin.pressKey(kKeyA); }},
        {"a left click", [&] { return kwin.click(kButtonLeft); }},
        {"a move of 5 px", [&] { return kwin.moveBy(5, 0); }},
    };
    for (const auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        ChildProcess saver;
        startSaver(saver);
        EXPECT_EQ(programOf(saver), "kestrova-wayland");
        ASSERT_TRUE(close());
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << kwin.log("kestrova");
        EXPECT_TRUE(eventually([&] { return kwin.capture().count(kWindowColour) > 0; }, kQuickly));
    }
}

TEST_F(KwinDesktop, AMoveOfThreePixelsLeavesTheSaverAndTwoMoreEndIt) {
    ChildProcess saver;
    startSaver(saver);
    ASSERT_TRUE(kwin.moveBy(3, 0));
    EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << kwin.log("kestrova");
    EXPECT_TRUE(coveredWithStars());
    ASSERT_TRUE(kwin.moveBy(0, 2)); // 5 px from where it was
    EXPECT_EQ(saver.waitExit(kQuickly), 0) << kwin.log("kestrova");
}

TEST_F(KwinDesktop, TheWallpaperStaysUnderTheWindowAndLetsInputPass) {
    ChildProcess wallpaper;
    ASSERT_TRUE(kwin.start(wallpaper, {kwin.programPath(), "--wallpaper"}, {}, "kestrova"));
    const auto starsAroundTheWindow = [&] {
        const Capture shown = kwin.capture();
        return !shown.rgb.empty() && shown.count(kWindowColour) == kWindowWidth * kWindowHeight &&
               shown.litIn(0, kWindowBottom + 1, shown.width, shown.height) > kStarsSeen;
    };
    ASSERT_TRUE(eventually(starsAroundTheWindow, kQuickly)) << kwin.log("kestrova");
    // A key twice, quickly, as people press one that seems to do nothing (not Q, which closes
    // xlogo).
    EXPECT_TRUE(kwin.pressKey(kKeyA));
    EXPECT_TRUE(kwin.pressKey(kKeyA));
    EXPECT_TRUE(kwin.click(kButtonLeft));
    EXPECT_TRUE(kwin.moveBy(40, 30));
    EXPECT_FALSE(wallpaper.waitExit(kSettle).has_value()) << kwin.log("kestrova");
    EXPECT_TRUE(starsAroundTheWindow());
    wallpaper.signal(SIGTERM);
    ASSERT_TRUE(wallpaper.waitExit(kQuickly).has_value());
    EXPECT_EQ(wallpaper.endSignal(), SIGTERM);
}

// The white of the text: which pixels are white, row by row.
std::vector<bool> whitePixels(const Capture& picture) {
    std::vector<bool> white;
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            const uint32_t colour = picture.at(column, row);
            white.push_back(std::min({colour >> 16 & 0xff, colour >> 8 & 0xff, colour & 0xff}) >=
                            200);
        }
    }
    return white;
}

// A laptop panel at 150 %, a scale KWin offers as a fraction: the saver draws all 480 x 360 pixels
// of a 320 x 240 output, with its text at the scale the output's density rounds to, as the
// renderer draws that size: every white pixel of the text where the renderer has it. A 320 x 240
// picture stretched by KWin would blur or shift the letters. (The stars are left out: KWin tells
// the surface its scale only once it is on the output, so the first frames are drawn at 320 x 240,
// and the star field then differs from the renderer's in a few stars.)
TEST(KwinFractionalScale, AtOneAndAHalfTheTextIsDrawnAtTheOutputsOwnPixels) {
    KwinSession kwin{KwinOptions{.width = 320, .height = 240, .scale = 1.5}};
    ASSERT_TRUE(kwin.ready()) << kwin.kwinLog();
    kwin.writeSettings(kSameTextSettings);
    const Capture expected = renderedFrame(kwin.folder(), 480, 360, 30, 2);
    ASSERT_EQ(expected.rgb.size(), 480u * 360u) << readWholeFile(kwin.folder() + "/render.err");
    const std::vector<bool> text = whitePixels(expected);
    ASSERT_GT(std::count(text.begin(), text.end(), true), 500);
    ChildProcess saver;
    ASSERT_TRUE(
        kwin.start(saver, {kwin.programPath(), "/s"}, {"KESTROVA_TEST_FRAMES=30:40"}, "kestrova"));
    Capture shown;
    EXPECT_TRUE(eventually(
        [&] {
            shown = kwin.capture();
            return shown.width == 480 && shown.height == 360 && whitePixels(shown) == text;
        },
        30000))
        << shown.width << " x " << shown.height << "\n"
        << kwin.log("kestrova");
}

} // namespace

// kestrova on a real headless sway: the Wayland host started by swayidle as a user sets it up,
// input that ends it, outputs that come while it runs, F5, the wallpaper, and the faults a
// session can have. Captures are what the outputs show.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/wayland/picture_match.h"
#include "tests/wayland/saver_swap_rate.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr uint32_t kBackground = 0x3060a0;
constexpr uint32_t kBlack = 0;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";
std::error_code ignored;

// Every pixel of the capture is something of the saver's: none shows the desktop's background.
bool covered(const Capture& capture) {
    return !capture.rgb.empty() && capture.count(kBackground) == 0;
}

int lit(const Capture& capture) {
    return static_cast<int>(capture.rgb.size()) - capture.count(kBlack);
}

class WaylandSaver : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
    }

    // Starts `args` on kestrova and waits until its surfaces cover HEADLESS-1.
    void startCovering(ChildProcess& saver, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {sway.programPath("kestrova")};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(sway.start(saver, argv, {}, "kestrova"));
        ASSERT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, 15000))
            << sway.log("kestrova");
    }

    int pointer(const std::vector<std::string>& actions) {
        std::vector<std::string> argv = {KESTROVA_TEST_POINTER};
        argv.insert(argv.end(), actions.begin(), actions.end());
        return sway.run(argv);
    }

    SwaySession sway{SwayOptions{.width = 640, .height = 360, .background = kBackground}};
};

TEST_F(WaylandSaver, SwayidleStartsItOverTheWholeOutputAndAKeyEndsItWithStatusZero) {
    const std::string statusFile = sway.folder() + "/home/status";
    ChildProcess idle;
    ASSERT_TRUE(sway.start(idle,
                           {"swayidle", "timeout", "1",
                            sway.programPath("kestrova") + " /s; echo $? >> " + statusFile},
                           {}, "kestrova"));
    ASSERT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, 15000))
        << sway.log("kestrova");
    const Capture first = sway.capture("HEADLESS-1");
    EXPECT_GT(lit(first), 0); // the connection log's first lines
    EXPECT_EQ(sway.run({"wtype", "-s", "400", "q"}), 0);
    ASSERT_TRUE(eventually([&] { return !readWholeFile(statusFile).empty(); }, 10000))
        << sway.log("kestrova");
    EXPECT_EQ(readWholeFile(statusFile).substr(0, 2), "0\n");
}

TEST_F(WaylandSaver, PointerTravelOrAButtonEndsItOnceTheFirstSecondIsOver) {
    sway.writeSettings(kSceneAtOnce);
    // Each move is 7 px right and 5 down: two are well beyond 4 px from where the pointer was
    // first seen, however the first one reaches the saver.
    const std::vector<std::vector<std::string>> cases = {{"move", "move", "move"}, {"click"}};
    for (const auto& actions : cases) {
        SCOPED_TRACE(actions[0]);
        ChildProcess saver;
        startCovering(saver, {"/s"});
        std::vector<std::string> paced = {"-s", "1100"}; // past the saver's first second
        paced.insert(paced.end(), actions.begin(), actions.end());
        EXPECT_EQ(pointer(paced), 0);
        EXPECT_EQ(saver.waitExit(10000), 0) << sway.log("kestrova");
    }
}

TEST_F(WaylandSaver,
       AnOutputAddedWhileItRunsShowsThePictureASecondSaverLeavesItBeAndF5WritesAScreenshot) {
    sway.writeSettings(kSceneAtOnce);
    ChildProcess saver;
    startCovering(saver, {"/s"});
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    // The second output shows its part of the one picture, as the first does.
    EXPECT_TRUE(eventually(
        [&] {
            const Capture second = sway.capture("HEADLESS-2");
            return covered(second) && lit(second) > 0;
        },
        10000))
        << sway.log("kestrova");
    EXPECT_GT(lit(sway.capture("HEADLESS-1")), 0);
    ASSERT_TRUE(saver.running()) << "the new output took nothing from the saver";
    // An idle tool's next timeout starts no second saver over the first.
    ChildProcess second;
    ASSERT_TRUE(sway.start(second, {sway.programPath("kestrova"), "/s"}, {}, "second"));
    EXPECT_EQ(second.waitExit(10000), 0);

    const std::string screenshot = sway.programFolder() + "/ksv_screenshot_000.bmp";
    EXPECT_EQ(sway.run({"wtype", "-s", "400", "-k", "F5"}), 0);
    EXPECT_TRUE(eventually(
        [&] { return std::filesystem::file_size(screenshot, ignored) == 54u + 640 * 3 * 360; },
        10000));
    EXPECT_TRUE(saver.running()) << "F5 is the screenshot key, not one that ends the saver";
    EXPECT_EQ(sway.run({"wtype", "-s", "400", "-k", "Escape"}), 0);
    EXPECT_EQ(saver.waitExit(10000), 0) << sway.log("kestrova");
}

// Frames counted at the buffer swap by the preloaded counter the X11 pacing tests use. The
// connection log's frames cost far less than a millisecond here: drawn back to back they would
// come hundreds of times a second. Paced by the compositor's frame callbacks they come at the
// headless output's 60 Hz, and not at all while it asks for none. (This sway cannot switch a
// headless output off to show the latter: its commit fails.)
TEST_F(WaylandSaver, FramesComeAsTheCompositorAsksForThem) {
    const double rate = saverSwapRate(sway, 10, 60);
    ASSERT_GT(rate, 0) << "the saver drew no frames, or they stopped: " << sway.log("kestrova");
    EXPECT_LE(rate, 60 * 1.08);
    EXPECT_GE(rate, 10.0) << "the frames stopped";
}

// As a wallpaper the scene takes swaybg's place (which would hide it): a session without it.
class WaylandWallpaper : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
    }
    SwaySession sway{SwayOptions{.width = 640, .height = 360, .swaybg = false}};
};

TEST_F(WaylandWallpaper, ItIsDrawnOnTheBackgroundLetsInputPassAndEndsBySigterm) {
    sway.writeSettings(kSceneAtOnce);
    const Capture desktop = sway.capture("HEADLESS-1");
    ASSERT_FALSE(desktop.rgb.empty());
    const uint32_t clear = desktop.at(0, 0);
    ASSERT_EQ(desktop.count(clear), static_cast<int>(desktop.rgb.size()));
    ChildProcess wallpaper;
    ASSERT_TRUE(
        sway.start(wallpaper, {sway.programPath("kestrova"), "--wallpaper"}, {}, "kestrova"));
    // Stars on black over the whole output: somewhat lit, and sway's clear colour nowhere.
    EXPECT_TRUE(eventually(
        [&] {
            const Capture shown = sway.capture("HEADLESS-1");
            return lit(shown) > 0 && (clear == kBlack || shown.count(clear) == 0);
        },
        15000))
        << sway.log("kestrova");
    EXPECT_EQ(sway.run({"wtype", "-s", "400", "q"}), 0);
    EXPECT_EQ(sway.run({KESTROVA_TEST_POINTER, "-s", "1100", "move", "move", "click"}), 0);
    EXPECT_TRUE(wallpaper.running()) << sway.log("kestrova");
    wallpaper.signal(SIGTERM);
    ASSERT_TRUE(wallpaper.waitExit(10000).has_value());
    EXPECT_EQ(wallpaper.endSignal(), SIGTERM); // after its teardown, as a stopped saver ends
    EXPECT_TRUE(eventually(
        [&] {
            return sway.capture("HEADLESS-1").count(clear) == static_cast<int>(desktop.rgb.size());
        },
        10000));
}

TEST_F(WaylandSaver, WithoutACompositorOrWhenItGoesItSaysSoAndEndsWithOneLeavingTheSettings) {
    sway.writeSettings(kSceneAtOnce);
    ChildProcess nowhere;
    ASSERT_TRUE(sway.start(nowhere, {sway.programPath("kestrova"), "/s"},
                           {"WAYLAND_DISPLAY=no-such-socket", "DISPLAY="}, "nowhere"));
    EXPECT_EQ(nowhere.waitExit(10000), 1);
    EXPECT_EQ(sway.log("nowhere"),
              "kestrova: cannot connect to the Wayland compositor \"no-such-socket\"\n");
    // Read (and so written out whole) but not counted as a start.
    const std::string untouched = readWholeFile(sway.settingsFile());
    EXPECT_NE(untouched.find(kSceneAtOnce), std::string::npos) << untouched;
    EXPECT_NE(untouched.find("\"UCS\"=dword:00000000"), std::string::npos) << untouched;

    ChildProcess saver;
    startCovering(saver, {"/s"});
    const std::string settings = readWholeFile(sway.settingsFile());
    sway.killCompositor();
    EXPECT_EQ(saver.waitExit(10000), 1);
    EXPECT_NE(sway.log("kestrova").find("kestrova: lost the connection to the Wayland compositor"),
              std::string::npos)
        << sway.log("kestrova");
    EXPECT_EQ(readWholeFile(sway.settingsFile()), settings);
}

// The X11 host through sway's Xwayland, as where the compositor has no layer shell.
class WaylandSaverBesideXwayland : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
    }
    SwaySession sway{
        SwayOptions{.width = 640, .height = 360, .background = kBackground, .xwayland = true}};
};

// What the X11 host then shows through Xwayland is the X11 tests' business (and the desktop
// tests'); here: the hand-over lands in the X11 host and stays there.
TEST_F(WaylandSaverBesideXwayland, TheX11SwitchHandsOverToTheX11HostWithoutComingBack) {
    sway.writeSettings(kSceneAtOnce);
    for (const char* program : {"kestrova-wayland", "kestrova"}) {
        SCOPED_TRACE(program);
        ChildProcess saver;
        ASSERT_TRUE(sway.start(saver, {sway.programPath(program), "--x11", "/s"}, {}, program));
        const std::string exe = "/proc/" + std::to_string(saver.pid()) + "/exe";
        std::error_code ignored;
        // It may already have ended on its own: then the X11 host ended it, with status 0.
        EXPECT_TRUE(eventually(
            [&] {
                return std::filesystem::read_symlink(exe, ignored) ==
                           sway.programPath("kestrova") ||
                       saver.waitExit(0) == 0;
            },
            10000));
        saver.signal(SIGTERM);
        EXPECT_TRUE(saver.waitExit(10000).has_value());
        EXPECT_EQ(sway.log(program).find("kestrova"), std::string::npos) << sway.log(program);
    }
}

// The same frame as kestrova-render draws at the same size and seed: driven time from zero (which
// seeds the saver with 0) and the same frame durations, with the cloud picture waited for.
class WaylandPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
    }
    SwaySession sway{SwayOptions{.width = 320, .height = 240}};
};

TEST_F(WaylandPixels, ItsDrivenFramesAreTheOffscreenRenderersAtTheSameSizeAndSeed) {
    sway.writeSettings(kSameTextSettings);
    const Capture expected = renderedFrame(sway.folder(), 320, 240, 30);
    ASSERT_EQ(expected.rgb.size(), 320u * 240u) << readWholeFile(sway.folder() + "/render.err");

    ChildProcess saver;
    ASSERT_TRUE(sway.start(saver, {sway.programPath("kestrova"), "/s"},
                           {"KESTROVA_TEST_FRAMES=30:40"}, "kestrova"));
    Difference difference;
    EXPECT_TRUE(eventually(
        [&] {
            difference = compare(sway.capture("HEADLESS-1"), expected);
            return sameFrame(difference, expected);
        },
        30000))
        << difference.pixels << " pixels differ, by up to " << difference.largestStep;
    EXPECT_GT(lit(expected), 100);
}

// The usage text names the host switches, and asking for it writes no settings.
TEST(WaylandHostUsage, BothProgramsNameTheSwitchesThatPickTheHost) {
    const std::string folder = std::filesystem::path(KESTROVA_RENDER).parent_path();
    char configTemplate[] = "/tmp/kestrova-usage-XXXXXX";
    ASSERT_NE(mkdtemp(configTemplate), nullptr);
    const std::string config = configTemplate;
    for (const char* program : {"kestrova", "kestrova-wayland"}) {
        SCOPED_TRACE(program);
        const std::string command =
            "XDG_CONFIG_HOME='" + config + "' '" + folder + "/" + program + "' --help";
        FILE* output = popen(command.c_str(), "r");
        ASSERT_NE(output, nullptr);
        std::string text;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, output) != nullptr) {
            text += buffer;
        }
        EXPECT_EQ(pclose(output), 0);
        for (const char* hostSwitch : {"--wayland", "--x11", "--wallpaper"}) {
            EXPECT_NE(text.find(hostSwitch), std::string::npos) << hostSwitch << "\n" << text;
        }
        EXPECT_TRUE(std::filesystem::is_empty(config)) << "settings written for --help";
    }
    std::filesystem::remove_all(config);
}

} // namespace

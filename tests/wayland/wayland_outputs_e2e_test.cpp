// kestrova's Wayland host on a real headless sway with outputs as desks have them: none at first,
// one switched off and on, two side by side, one at scale 2. Captures are what the outputs show,
// read back with grim at the outputs' pixels.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/wayland/picture_match.h"
#include "tests/wayland/saver_swap_rate.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/channel_label.h"
#include "tests/x11/xscreensaver_user.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kBackground = 0x3060a0;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";

// The scene, not the desktop: no pixel of the background, and mostly the dark of space (sway
// shows its grey, 0x404040, on an output swaybg has not painted yet).
bool covered(const Capture& capture) {
    const auto dark = [](uint32_t rgb) {
        return (rgb >> 16 & 0xff) < 0x30 && (rgb >> 8 & 0xff) < 0x30 && (rgb & 0xff) < 0x30;
    };
    return !capture.rgb.empty() && capture.count(kBackground) == 0 &&
           std::count_if(capture.rgb.begin(), capture.rgb.end(), dark) * 2 >
               static_cast<long>(capture.rgb.size());
}

class WaylandOutputsComeAndGo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
        sway.writeSettings(kSceneAtOnce);
    }

    // Starts the saver with no output and waits until it is connected and waits for one: it has
    // taken its instance lock.
    void startWithoutOutput(ChildProcess& saver) {
        const std::string lock = sway.folder() + "/runtime/Tavrenith-Kestrova-Wayland-Saver.lock";
        ASSERT_TRUE(sway.start(saver, {sway.programPath("kestrova"), "/s"}, {}, "kestrova"));
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(lock); }, 15000))
            << sway.log("kestrova");
    }

    SwaySession sway{
        SwayOptions{.width = 640, .height = 360, .background = kBackground, .outputs = 0}};
};

TEST_F(WaylandOutputsComeAndGo, OutputsThatAppearWhileItRunsAreCoveredTheFirstIncluded) {
    ChildProcess saver;
    startWithoutOutput(saver);
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    EXPECT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, 10000))
        << sway.log("kestrova");

    // A second one, while it runs, is covered too.
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    EXPECT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-2")); }, 10000))
        << sway.log("kestrova");
    // (Switching the only output off and on again cannot be shown here: this headless sway
    // fails to commit a disabled output and keeps it on. The test below unplugs it instead.)

    // Twice, as people press when the first does nothing: wtype's keyboard is new to the seat,
    // and its first key may come before the saver has taken the keyboard the seat now has.
    EXPECT_EQ(sway.run({"wtype", "-s", "400", "q", "-s", "300", "q"}), 0);
    EXPECT_EQ(saver.waitExit(10000), 0) << sway.log("kestrova");
}

TEST_F(WaylandOutputsComeAndGo, ASigtermWhileThereIsNoOutputEndsItByTheSignal) {
    ChildProcess saver;
    startWithoutOutput(saver);
    saver.signal(SIGTERM);
    ASSERT_TRUE(saver.waitExit(10000).has_value()) << "still waiting for an output";
    EXPECT_EQ(saver.endSignal(), SIGTERM);
}

// The only monitor unplugged and plugged in again. A headless sway keeps its outputs, so the saver
// runs in a second sway nested in the first, whose one output is a window there: closing that
// window unplugs the output (its wl_output goes), and create_output plugs in another.
TEST(WaylandOnlyOutputUnplugged, TheSaverLivesOnWithoutItAndCoversTheOneThatComesNext) {
    SwaySession desk{SwayOptions{.width = 640, .height = 360, .swaybg = false}};
    ASSERT_TRUE(desk.ready()) << readWholeFile(desk.folder() + "/sway.log");
    desk.writeSettings(kSceneAtOnce);
    const std::string config = desk.folder() + "/nested.config";
    std::ofstream(config) << "xwayland disable\n";
    std::filesystem::permissions(config, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const std::string runtime = desk.folder() + "/runtime";
    const std::string nestedSocket = runtime + "/nested-sway.sock";
    const std::string nestedDisplay =
        desk.waylandDisplay() == "wayland-1" ? "wayland-2" : "wayland-1";
    ChildProcess nested;
    ASSERT_TRUE(desk.start(nested, {"sway", "-c", config},
                           {"WLR_BACKENDS=wayland", "WLR_RENDERER=pixman",
                            "WLR_LIBINPUT_NO_DEVICES=1", "SWAYSOCK=" + nestedSocket},
                           "nested-sway"));
    const std::vector<std::string> inNested = {"WAYLAND_DISPLAY=" + nestedDisplay,
                                               "SWAYSOCK=" + nestedSocket};
    const auto nestedSway = [&](const std::vector<std::string>& args,
                                std::string* answer = nullptr) {
        std::vector<std::string> argv = {"swaymsg", "-s", nestedSocket};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string ignored; // the nested sway's answer stays out of the test's output
        return desk.run(argv, answer != nullptr ? answer : &ignored, inNested);
    };
    int captures = 0;
    const auto shown = [&](const std::string& output) {
        const std::string path = runtime + "/nested-capture-" + std::to_string(++captures) + ".png";
        return desk.run({"grim", "-o", output, path}, nullptr, inNested) == 0 ? readPng(path)
                                                                              : Capture{};
    };
    ASSERT_TRUE(eventually(
        [&] {
            return nestedSway({"-t", "get_outputs"}) == 0;
        },
        15000))
        << desk.log("nested-sway");

    ChildProcess saver;
    ASSERT_TRUE(desk.start(saver, {desk.programPath("kestrova"), "/s"}, inNested, "kestrova"));
    ASSERT_TRUE(eventually([&] { return covered(shown("WL-1")); }, 15000)) << desk.log("kestrova");

    // Unplugged: the window that is the nested sway's output closes.
    ASSERT_EQ(desk.swaymsg({"[app_id=wlroots] kill"}), 0);
    std::string outputs;
    ASSERT_TRUE(eventually(
        [&] {
            outputs.clear();
            nestedSway({"-t", "get_outputs"}, &outputs);
            return outputs.find("WL-1") == std::string::npos;
        },
        10000))
        << outputs;
    EXPECT_FALSE(saver.waitExit(1000).has_value()) << desk.log("kestrova");

    // Plugged in again (as a new output, WL-2): covered, and a key ends the saver.
    ASSERT_EQ(nestedSway({"create_output"}), 0);
    EXPECT_TRUE(eventually([&] { return covered(shown("WL-2")); }, 15000)) << desk.log("kestrova");
    EXPECT_EQ(desk.run({"wtype", "-s", "400", "q", "-s", "300", "q"}, nullptr, inNested), 0);
    EXPECT_EQ(saver.waitExit(10000), 0) << desk.log("kestrova");
    nested.signal(SIGTERM);
    nested.waitExit(5000);
}

// Driven frame by frame, as the one-output pixel test, on outputs of 320 x 240 pixels.
class WaylandLayouts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
        sway.writeSettings(kSameTextSettings);
    }

    // Starts the saver on driven frames and returns its frame 30 as grim captures `output` ("":
    // all of them side by side), once it is the renderer's frame 30 (or the last capture after a
    // while). The saver runs on, holding that frame.
    Capture drivenFrame(ChildProcess& saver, const std::string& output, const Capture& expected,
                        Difference& difference) {
        EXPECT_TRUE(sway.start(saver, {sway.programPath("kestrova"), "/s"},
                               {"KESTROVA_TEST_FRAMES=30:40"}, "kestrova"));
        Capture shown;
        eventually(
            [&] {
                shown = sway.capture(output);
                difference = compare(shown, expected);
                return sameFrame(difference, expected);
            },
            30000);
        return shown;
    }

    SwaySession sway{SwayOptions{.width = 320, .height = 240}};
};

TEST_F(WaylandLayouts, TwoOutputsSideBySideShowOnePictureOfTheirWholeWidth) {
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-2", "mode", "320x240", "position", "320", "0"}), 0);
    const Capture expected = renderedFrame(sway.folder(), 640, 240, 30);
    ASSERT_EQ(expected.rgb.size(), 640u * 240u) << readWholeFile(sway.folder() + "/render.err");
    ChildProcess saver;
    Difference difference;
    const Capture shown = drivenFrame(saver, "", expected, difference);
    ASSERT_EQ(shown.width, 640);
    EXPECT_TRUE(sameFrame(difference, expected))
        << difference.pixels << " pixels differ, by up to " << difference.largestStep;
    EXPECT_GT(shown.litIn(0, 0, 320, shown.height), 50);
    EXPECT_GT(shown.litIn(320, 0, 640, shown.height), 50);
}

TEST_F(WaylandLayouts, AtScaleTwoItDrawsEveryPixelOfTheOutputWithTextTwiceAsLarge) {
    ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-1", "scale", "2"}), 0);
    const Capture expected = renderedFrame(sway.folder(), 320, 240, 30, 2);
    ASSERT_EQ(expected.rgb.size(), 320u * 240u) << readWholeFile(sway.folder() + "/render.err");
    ChildProcess saver;
    Difference difference;
    const Capture shown = drivenFrame(saver, "HEADLESS-1", expected, difference);
    ASSERT_EQ(shown.width, 320);
    EXPECT_TRUE(sameFrame(difference, expected))
        << difference.pixels << " pixels differ, by up to " << difference.largestStep;
    // Drawn at the logical size and doubled by the compositor, every 2 x 2 square would be one
    // colour: at full resolution the stars are single pixels.
    int squaresOfTwoColours = 0;
    for (int row = 0; row + 1 < shown.height; row += 2) {
        for (int column = 0; column + 1 < shown.width; column += 2) {
            const uint32_t corner = shown.at(column, row);
            squaresOfTwoColours += shown.at(column + 1, row) != corner ||
                                           shown.at(column, row + 1) != corner ||
                                           shown.at(column + 1, row + 1) != corner
                                       ? 1
                                       : 0;
        }
    }
    EXPECT_GT(squaresOfTwoColours, 20);
}

// A monitor at 100 % beside a laptop panel at 200 % of the same logical size: the picture is drawn
// at the panel's density, which shows its half pixel for pixel, and the monitor shows its half at
// half that size.
TEST_F(WaylandLayouts, MixedScalesShowOnePictureAtTheDensestOutputsPixels) {
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-2", "mode", "640x480", "scale", "2", "position",
                            "320", "0"}),
              0);
    const Capture whole = renderedFrame(sway.folder(), 1280, 480, 30, 2);
    ASSERT_EQ(whole.rgb.size(), 1280u * 480u) << readWholeFile(sway.folder() + "/render.err");
    Capture expected{640, 480, {}};
    for (int row = 0; row < 480; ++row) {
        for (int column = 640; column < 1280; ++column) {
            expected.rgb.push_back(whole.at(column, row));
        }
    }
    ChildProcess saver;
    Difference difference;
    const Capture panel = drivenFrame(saver, "HEADLESS-2", expected, difference);
    ASSERT_EQ(panel.width, 640);
    EXPECT_TRUE(sameFrame(difference, expected))
        << difference.pixels << " pixels differ, by up to " << difference.largestStep;
    // The monitor's half, each pixel the mean of a 2 x 2 square of the picture, up to rounding.
    Capture halved{320, 240, {}};
    for (int row = 0; row < 240; ++row) {
        for (int column = 0; column < 320; ++column) {
            uint32_t mean = 0;
            for (const int shift : {0, 8, 16}) {
                int sum = 0;
                for (const int dy : {0, 1}) {
                    for (const int dx : {0, 1}) {
                        sum += static_cast<int>(whole.at(2 * column + dx, 2 * row + dy) >> shift &
                                                0xff);
                    }
                }
                mean |= static_cast<uint32_t>((sum + 2) / 4) << shift;
            }
            halved.rgb.push_back(mean);
        }
    }
    const Difference monitor = compare(sway.capture("HEADLESS-1"), halved);
    EXPECT_LE(monitor.largestStep, 2);
    EXPECT_GT(halved.litIn(0, 0, 320, halved.height), 50);
    EXPECT_TRUE(saver.running()) << sway.log("kestrova");
}

// The pointer set over the second output (x 480 of 640) before the start: its moves there end
// the saver as over the first (after the first second, more than 4 px).
TEST_F(WaylandLayouts, PointerMovesOverTheSecondOutputEndIt) {
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-2", "mode", "320x240", "position", "320", "0"}), 0);
    ASSERT_EQ(sway.swaymsg({"seat", "seat0", "cursor", "set", "480", "120"}), 0);
    ChildProcess saver;
    ASSERT_TRUE(sway.start(saver, {sway.programPath("kestrova"), "/s"}, {}, "kestrova"));
    ASSERT_TRUE(eventually(
        [&] {
            const Capture shown = sway.capture("");
            return shown.litIn(320, 0, 640, shown.height) > 50;
        },
        15000))
        << sway.log("kestrova");
    EXPECT_EQ(sway.run({KESTROVA_TEST_POINTER, "-s", "1100", "move", "move", "move"}), 0);
    EXPECT_EQ(saver.waitExit(10000), 0) << sway.log("kestrova");
}

// Frames counted at the buffer swap, of both outputs together. The primary output at 30 Hz drives
// the frames; the other, at 60 Hz, shows each new picture once: about 30 + 30 swaps a second. A
// second output that swapped at its own rate whatever it had to show would make it 90, a frame
// clock driven by the faster output 120.
TEST_F(WaylandLayouts, OutputsOfDifferentRefreshRatesShowEachFrameOnceAtThePrimarysPace) {
    ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-1", "mode", "320x240@30Hz"}), 0);
    ASSERT_EQ(sway.swaymsg({"create_output"}), 0);
    ASSERT_EQ(
        sway.swaymsg({"output", "HEADLESS-2", "mode", "320x240@60Hz", "position", "320", "0"}), 0);
    const double rate = saverSwapRate(sway, 20, 120);
    ASSERT_GT(rate, 0) << "the saver drew no frames, or they stopped: " << sway.log("kestrova");
    EXPECT_LE(rate, 60 * 1.08);
    EXPECT_GE(rate, 10.0) << "the frames stopped";
}

// The channel label of the connection log, read off an output of 640 x 480 pixels at scale 1 and
// at scale 2, as the X11 test reads it at 96 and 192 DPI: at scale 2 each of its pixels is a
// 2 x 2 square of the label at scale 1.
TEST(WaylandTextScale, AtScaleTwoTheTextIsTwiceAsLargeAtFullResolution) {
    std::vector<LabelCrop> labels;
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        SwaySession sway{SwayOptions{.width = 640, .height = 480}};
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
        sway.writeSettings(""); // the connection log over a black scene
        ASSERT_EQ(sway.swaymsg({"output", "HEADLESS-1", "scale", scale}), 0);
        ChildProcess saver;
        ASSERT_TRUE(sway.start(saver, {sway.programPath("kestrova"), "/s"},
                               {zoneAwayFromQuarterHours()}, "kestrova"));
        LabelCrop label;
        EXPECT_TRUE(eventually(
            [&] {
                const Capture shown = sway.capture("HEADLESS-1");
                if (shown.width != 640 || shown.height != 480 || !covered(shown)) {
                    return false;
                }
                label = channelLabel(shown.width, shown.height,
                                     [&](int column, int row) { return shown.at(column, row); });
                return label.width > 0;
            },
            15000))
            << sway.log("kestrova");
        labels.push_back(label);
    }
    ASSERT_GT(labels[0].width, 0);
    EXPECT_EQ(labels[1].width, 2 * labels[0].width);
    EXPECT_EQ(labels[1].height, 2 * labels[0].height);
    EXPECT_LT(pixelsNotDoubled(labels[1], labels[0]) * 50, labels[1].width * labels[1].height);
}

// Refused command lines, as a person might type them: each is refused with status 255 and leaves
// the settings folder and the runtime folder as they were, at once.
TEST(WaylandHostRefusals, RefusedCommandLinesEndAtOnceAndWriteNothing) {
    const std::string folder = std::filesystem::path(KESTROVA_RENDER).parent_path();
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"kestrova", {"--wallpaper", "--x11"}, "--wallpaper is drawn on Wayland only"},
        {"kestrova-wayland", {"--x11", "--wallpaper"}, "--wallpaper is drawn on Wayland only"},
        {"kestrova-wayland", {"--bogus"}, ""},
        {"kestrova-wayland", {"/a"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
        char scratch[] = "/tmp/kestrova-refused-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        const std::string config = std::string(scratch) + "/config";
        const std::string runtime = std::string(scratch) + "/runtime";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(runtime);
        std::vector<std::string> argv = {folder + "/" + c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess run;
        ASSERT_TRUE(run.start(argv,
                              {"XDG_CONFIG_HOME=" + config, "XDG_RUNTIME_DIR=" + runtime,
                               "WAYLAND_DISPLAY=wayland-kestrova-none", "DISPLAY="},
                              std::string(scratch) + "/err"));
        EXPECT_EQ(run.waitExit(10000), 255);
        if (run.running()) {
            run.signal(SIGKILL);
            run.waitExit(5000);
        }
        EXPECT_NE(readWholeFile(std::string(scratch) + "/err").find(c.says), std::string::npos)
            << readWholeFile(std::string(scratch) + "/err");
        EXPECT_TRUE(std::filesystem::is_empty(config)) << "settings written";
        EXPECT_TRUE(std::filesystem::is_empty(runtime)) << "a lock made";
        std::filesystem::remove_all(scratch);
    }
}

} // namespace

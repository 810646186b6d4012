// kestrova on a real headless sway: the Wayland host started by swayidle as a user sets it up,
// input that ends it, outputs that come while it runs, F5, the wallpaper, and the faults a
// session can have. Captures are what the outputs show.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/wayland/sway_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr uint32_t kBackground = 0x3060a0;
constexpr uint32_t kBlack = 0;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";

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

} // namespace

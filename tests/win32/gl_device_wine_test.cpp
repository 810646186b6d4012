// The saver's picture both ways it is drawn: the way a Wine user sees it (GL through the saver
// window's device context, read from the screen) and the way Windows draws it (GL child with its
// own device context, a preview as a child of its host), which Wine keeps off the screen: there
// the program's test switch writes each frame it drew to a BMP file, read back here.
#include "tests/win32/wine_fixture.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kScreenWidth = 800; // the Wine desktop's screen
constexpr int kScreenHeight = 600;
constexpr const char kFrameFile[] = "C:\\windows\\temp\\kestrova-frame.bmp";
constexpr const char kHostTitle[] = "Preview Host";
constexpr const char kClose[] = "16"; // WM_CLOSE

// A 24-bit BMP as the program writes it, bottom row first.
struct Frame {
    int width = 0;
    int height = 0;
    std::string bytes;
    // Pixels with any colour in a rectangle counted from the top left.
    int lit(int x, int y, int w, int h) const {
        const int row = (width * 3 + 3) / 4 * 4;
        int count = 0;
        for (int top = y; top < y + h && top < height; ++top) {
            const size_t start = 54 + static_cast<size_t>(height - 1 - top) * row;
            for (int left = x; left < x + w && left < width; ++left) {
                const size_t at = start + static_cast<size_t>(left) * 3;
                count += bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 0 ? 1 : 0;
            }
        }
        return count;
    }
};

uint32_t little(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

class DrawnBothWays : public WineSaver {
  protected:
    void SetUp() override {
        WineSaver::SetUp();
        std::error_code ignored;
        std::filesystem::remove(frameFile(), ignored);
    }
    std::string frameFile() const { return wine.windowsFolder() + "/temp/kestrova-frame.bmp"; }
    // The program's environment for the way Windows draws.
    static std::vector<std::string> windowsWay() {
        return {std::string("KESTROVA_TEST_WINDOWS_WAY_FRAMES=") + kFrameFile};
    }
    // The last frame the program wrote, once one exists and is whole.
    Frame lastFrame() {
        Frame frame;
        std::ifstream in(frameFile(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        frame.bytes = content.str();
        if (frame.bytes.size() < 54 || frame.bytes[0] != 'B' || frame.bytes[1] != 'M') {
            return {};
        }
        frame.width = static_cast<int>(little(frame.bytes, 18));
        frame.height = static_cast<int>(little(frame.bytes, 22));
        const size_t row = (static_cast<size_t>(frame.width) * 3 + 3) / 4 * 4;
        if (frame.bytes.size() != 54 + row * static_cast<size_t>(frame.height)) {
            return {};
        }
        return frame;
    }
};

TEST_F(DrawnBothWays, FullScreenShowsTheConnectionLogOverTheScene) {
    for (const bool asOnWindows : {false, true}) {
        SCOPED_TRACE(asOnWindows ? "as on Windows" : "as under Wine");
        ChildProcess saver;
        ASSERT_TRUE(wine.start(saver, {"Kestrova.scr", "/s"},
                               asOnWindows ? windowsWay() : std::vector<std::string>{}));
        const Window window = waitForWindow(kSaverTitle);
        ASSERT_NE(window, static_cast<Window>(None));
        if (asOnWindows) {
            // The whole screen's frame, the log's first lines at its top left over black.
            Frame frame;
            EXPECT_TRUE(eventually(
                [&] {
                    frame = lastFrame();
                    return frame.width == kScreenWidth && frame.height == kScreenHeight &&
                           frame.lit(0, 0, 400, 40) > 200;
                },
                kStarted))
                << frame.width << "x" << frame.height;
            EXPECT_EQ(frame.lit(0, kScreenHeight * 2 / 5, kScreenWidth, kScreenHeight / 5), 0);
            // Wine keeps the child's own GL drawing off the screen: what a Wine user would see
            // this way is the saver window's black, which is why Wine runs the other way.
            EXPECT_FALSE(logOnScreen());
        } else {
            EXPECT_TRUE(eventually([&] { return logOnScreen(); }, kStarted));
            EXPECT_FALSE(std::filesystem::exists(frameFile()));
        }
        EXPECT_EQ(closeWithKey(saver, window, "Escape"), 0);
    }
}

// As under Wine, the preview in another program's window is covered by
// PreviewInAnotherProgram.ShowsOverItsClientAreaFollowsItAndEndsWithZeroWhenItCloses.
TEST_F(DrawnBothWays, AsOnWindowsThePreviewIsAChildOfTheHostAndDrawsItsPictureThere) {
    ChildProcess host;
    ASSERT_TRUE(wine.start(host, {"window-probe.exe", "host", kHostTitle, "240", "180", "120"}));
    ASSERT_NE(waitForWindow(kHostTitle), static_cast<Window>(None));
    std::string handle;
    ASSERT_EQ(probe({kHostTitle, "handle"}, &handle), 0);
    handle = handle.substr(0, handle.find_first_of("\r\n"));

    ChildProcess preview;
    ASSERT_TRUE(wine.start(preview, {"Kestrova.scr", "/p", handle}, windowsWay()));
    // The preview picture (a nebula under stars and the title lines) fills the host's client
    // area.
    Frame frame;
    EXPECT_TRUE(eventually(
        [&] {
            frame = lastFrame();
            return frame.width == 240 && frame.height == 180 &&
                   frame.lit(0, 0, 240, 180) > 240 * 180 / 4;
        },
        kStarted))
        << frame.width << "x" << frame.height << " lit " << frame.lit(0, 0, 240, 180);
    // A child window, not a top-level window of its own.
    EXPECT_EQ(wine.windowTitled("Preview"), static_cast<Window>(None));

    // The host's window closes: its child, the preview, goes with it.
    ASSERT_EQ(probe({kHostTitle, "post", kClose, "0", "0"}), 0);
    EXPECT_EQ(preview.waitExit(kStarted), 0);
    host.signal(SIGTERM);
    host.waitExit(kQuickly);
}

} // namespace

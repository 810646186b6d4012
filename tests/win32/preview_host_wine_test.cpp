// The preview shown in a window of another program, as the display settings show it on Windows;
// window-probe.exe's host window stands in for that program. Read back from the screen as a
// person sees it (the root window): there is no window manager, so nothing but the programs' own
// pictures is ever lit.
#include "tests/win32/wine_fixture.h"

#include <algorithm>
#include <csignal>
#include <sstream>

namespace {

constexpr const char kHostTitle[] = "Preview Host";
constexpr const char kPreviewTitle[] = "Preview";
// Window messages the probe posts to the host, as a user's clicks on its frame would send them.
constexpr const char kSysCommand[] = "274"; // WM_SYSCOMMAND
constexpr const char kMinimise[] = "61472"; // SC_MINIMIZE
constexpr const char kRestore[] = "61728";  // SC_RESTORE
constexpr const char kClose[] = "16";       // WM_CLOSE

struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class PreviewInAnotherProgram : public WineSaver {
  protected:
    // The host's client area on the screen.
    Area hostClient() {
        std::string text;
        Area area;
        if (probe({kHostTitle, "client"}, &text) == 0) {
            std::istringstream(text) >> area.left >> area.top >> area.right >> area.bottom;
        }
        return area;
    }
    // Lit pixels of the screen as a person sees it, in the area. Read with XGetImage: xwd
    // packs the root's pixels into three bytes where a GL window is on it.
    static int lit(const WindowPixels& screen, const Area& area) {
        int count = 0;
        for (int row = std::max(area.top, 0); row < std::min(area.bottom, screen.height); ++row) {
            for (int column = std::max(area.left, 0); column < std::min(area.right, screen.width);
                 ++column) {
                count += screen.at(column, row) != 0 ? 1 : 0;
            }
        }
        return count;
    }
    WindowPixels screen() {
        return readWindowPixels(wine.x().display(), DefaultRootWindow(wine.x().display()));
    }
    // The preview picture over the area: a dim nebula under stars and the title lines lights far
    // more than a quarter of it.
    static bool pictureIn(const WindowPixels& screen, const Area& area) {
        return lit(screen, area) > area.width() * area.height() / 4;
    }
    // Lit pixels of the screen around the area: above, below, left and right of it.
    static int litAround(const WindowPixels& screen, const Area& area) {
        return lit(screen, {0, 0, screen.width, area.top}) +
               lit(screen, {0, area.bottom, screen.width, screen.height}) +
               lit(screen, {0, area.top, area.left, area.bottom}) +
               lit(screen, {area.right, area.top, screen.width, area.bottom});
    }
    bool previewShown(Window preview) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(wine.x().display(), preview, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }
    // The picture over the host's client area, and nothing lit around it.
    void expectPictureOnlyOverTheHost(const char* when) {
        SCOPED_TRACE(when);
        Area area;
        WindowPixels shown;
        EXPECT_TRUE(eventually(
            [&] {
                area = hostClient();
                shown = screen();
                return area.width() > 0 && pictureIn(shown, area);
            },
            kStarted))
            << "lit " << lit(shown, area);
        EXPECT_EQ(litAround(shown, area), 0) << "host client area " << area.left << " " << area.top
                                             << " " << area.right << " " << area.bottom;
    }
};

TEST_F(PreviewInAnotherProgram, ShowsOverItsClientAreaFollowsItAndEndsWithZeroWhenItCloses) {
    ChildProcess host;
    ASSERT_TRUE(wine.start(host, {"window-probe.exe", "host", kHostTitle, "240", "180", "120"}));
    ASSERT_NE(waitForWindow(kHostTitle), static_cast<Window>(None));
    std::string handle;
    ASSERT_EQ(probe({kHostTitle, "handle"}, &handle), 0);
    handle = handle.substr(0, handle.find_first_of("\r\n"));

    ChildProcess preview;
    ASSERT_TRUE(wine.start(preview, {"Kestrova.scr", "/p", handle}));
    expectPictureOnlyOverTheHost("shown");
    const Window window = wine.windowTitled(kPreviewTitle);
    ASSERT_NE(window, static_cast<Window>(None)) << "the preview is a window of its own";
    // Above the host in the window order, wherever the host goes.
    std::string owner;
    EXPECT_EQ(probe({kPreviewTitle, "owner"}, &owner), 0);
    EXPECT_EQ(owner.substr(0, owner.find_first_of("\r\n")), handle);

    ASSERT_EQ(probe({kHostTitle, "move", "380", "300"}), 0);
    expectPictureOnlyOverTheHost("after the host moved");

    ASSERT_EQ(probe({kHostTitle, "post", kSysCommand, kMinimise, "0"}), 0);
    EXPECT_TRUE(eventually([&] { return !previewShown(window); }, kQuickly)) << "host minimised";
    ASSERT_EQ(probe({kHostTitle, "post", kSysCommand, kRestore, "0"}), 0);
    EXPECT_TRUE(eventually([&] { return previewShown(window); }, kQuickly)) << "host restored";
    expectPictureOnlyOverTheHost("after the host came back");

    // The host's window ends while its program goes on: the preview ends as any preview does.
    ASSERT_EQ(probe({kHostTitle, "post", kClose, "0", "0"}), 0);
    EXPECT_EQ(preview.waitExit(kQuickly), 0);
    host.signal(SIGTERM);
    host.waitExit(kQuickly);
}

} // namespace

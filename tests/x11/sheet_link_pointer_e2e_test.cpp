// The GTK settings sheet's links show the hand pointer and open on a click. Where no cursor theme
// has the hand (an empty XCURSOR_PATH; the core cursor font has none), they show the normal arrow
// and still open. The real kestrova-settings under Xvfb, its pointer read back with XFixes and
// compared with the arrow xsetroot puts on the root window with the same cursor settings, its
// link opened through a stand-in xdg-open.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/pointer_image.h"
#include "tests/x11/x_session.h"


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr int kQuickly = 5000; // ms; GTK starts slower than the saver under load
constexpr int kSettle = 800;   // ms for the pointer to follow a move
constexpr char kTitle[] = " Kestrova";

// The middle of the topmost run of pure blue (#0000FF) pixels: the e-mail link's text.
bool mailLinkCentre(Display* display, Window sheet, int& x, int& y) {
    const WindowPixels image = readWindowPixels(display, sheet);
    int top = -1;
    int left = image.width;
    int right = -1;
    for (int row = 0; row < image.height && (top < 0 || row < top + 6); ++row) {
        for (int column = 0; column < image.width; ++column) {
            if (image.at(column, row) == 0x0000ff) {
                top = top < 0 ? row : top;
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
    }
    if (top < 0) {
        return false;
    }
    x = (left + right) / 2;
    y = top + 3;
    return true;
}

TEST(SheetLinkPointerOnX, ALinkShowsTheHandOrWhereNoThemeHasItTheNormalArrowAndOpensOnAClick) {
    struct Case {
        const char* name;
        bool emptyCursorPath;
        bool hand;
    };
    const std::vector<Case> cases = {
        {"the cursor theme", false, true},
        {"no cursor theme", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XSession x("1024x768x24");
        ASSERT_TRUE(x.ready());
        ASSERT_TRUE(canReadPointer(x.display()));
        const std::string standIns = x.folder() + "/stand-ins";
        std::filesystem::create_directories(standIns + "/no-cursors");
        const std::string record = x.folder() + "/opened";
        std::ofstream(standIns + "/xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>" << record << "\n";
        std::filesystem::permissions(standIns + "/xdg-open", std::filesystem::perms::owner_all);
        std::vector<std::string> cursors;
        if (c.emptyCursorPath) {
            cursors.push_back("XCURSOR_PATH=" + standIns + "/no-cursors");
        }
        ChildProcess arrow; // the normal pointer over everything that sets none of its own
        ASSERT_TRUE(arrow.start({"xsetroot", "-cursor_name", "left_ptr"}, x.environment(cursors),
                                x.folder() + "/tools.err"));
        ASSERT_EQ(arrow.waitExit(kQuickly), 0);
        std::vector<std::string> environment = cursors;
        environment.push_back("PATH=" + standIns + ":" + std::getenv("PATH"));
        ChildProcess sheet;
        ASSERT_TRUE(x.startSaver(sheet, {"/c"}, environment));
        Window shown = None;
        int linkX = 0;
        int linkY = 0;
        ASSERT_TRUE(eventually(
            [&] {
                shown = x.topLevel(kTitle);
                return shown != None && mailLinkCentre(x.display(), shown, linkX, linkY);
            },
            kQuickly))
            << x.saverErrors();

        // Over the text left of the link, which sets no pointer of its own.
        ASSERT_EQ(x.run({"xdotool", "mousemove", "--window", hexId(shown),
                         std::to_string(linkX - 150), std::to_string(linkY)}),
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettle));
        const PointerImage normal = shownPointer(x.display());
        ASSERT_GT(normal.width, 0);
        ASSERT_EQ(x.run({"xdotool", "mousemove", "--window", hexId(shown), std::to_string(linkX),
                         std::to_string(linkY)}),
                  0);
        if (c.hand) {
            EXPECT_TRUE(
                eventually([&] { return !(shownPointer(x.display()) == normal); }, kQuickly));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettle));
            EXPECT_EQ(shownPointer(x.display()), normal);
        }
        // The link opens either way.
        ASSERT_EQ(x.run({"xdotool", "click", "1"}), 0);
        std::string opened;
        EXPECT_TRUE(eventually(
            [&] {
                std::ifstream in(record);
                std::getline(in, opened);
                return opened.rfind("mailto:", 0) == 0;
            },
            kQuickly))
            << opened;
        x.run({"xdotool", "windowfocus", "--sync", hexId(shown), "key", "Escape"});
        EXPECT_EQ(sheet.waitExit(kQuickly), 0) << x.saverErrors();
    }
}

} // namespace

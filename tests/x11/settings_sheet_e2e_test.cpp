// The GTK settings sheet of the real kestrova under Xvfb, used with the keyboard through xdotool,
// with a stand-in xdg-open first on PATH that records what the sheet opens.
#include <gtest/gtest.h>

#include "platform/posix/idle_watcher_control.h"
#include "tests/x11/bell_counter.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kQuickly = 5000; // ms; GTK starts slower than the saver under load
constexpr int kSettle = 400;
constexpr char kTitle[] = " Kestrova";

class SheetOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        std::filesystem::create_directories(x.folder() + "/stand-ins");
        const std::string opener = x.folder() + "/stand-ins/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>" << record() << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        ASSERT_TRUE(bell.ready());
    }

    std::string record() const { return x.folder() + "/opened"; }
    std::string opened() const {
        std::ifstream in(record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool startSheet(ChildProcess& sheet, const std::vector<std::string>& args = {"/c"}) {
        const std::string path = x.folder() + "/stand-ins:" + std::getenv("PATH");
        return x.startSaver(sheet, args, {"PATH=" + path});
    }
    // Waits for the sheet's window to be shown and gives it the keyboard (there is no window
    // manager to do that).
    Window shownSheet() {
        Window sheet = None;
        eventually(
            [&] {
                sheet = x.topLevel(kTitle);
                XWindowAttributes attributes{};
                return sheet != None && XGetWindowAttributes(x.display(), sheet, &attributes) &&
                       attributes.map_state == IsViewable;
            },
            kQuickly);
        if (sheet != None) {
            x.run({"xdotool", "windowfocus", "--sync", hexId(sheet)});
        }
        return sheet;
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), names.begin(), names.end());
        ASSERT_EQ(x.run(argv), 0);
    }
    bool stored(const std::string& line) {
        return eventually([&] { return x.settingsFile().find(line) != std::string::npos; },
                          kQuickly);
    }

    XSession x{"1024x768x24"}; // the whole sheet on the screen, so it can be read back
    BellCounter bell{x.name()};
};

// From OK, where the sheet starts, Tab goes to the page's tab, the e-mail link, the web link,
// the three boxes, the idle watcher's box and its minutes, Help, and OK again.
const std::vector<std::string> kToFirstBox = {"Tab", "Tab", "Tab", "Tab"};
const std::vector<std::string> kFromLastBoxToHelp = {"Tab", "Tab", "Tab"};

TEST_F(SheetOnX, EachClickIsStoredAtOnceASecondSheetShowsNothingButCountsAndEscapeCloses) {
    x.writeSettings("\"ShowTextOverlays\"=dword:00000002\n");
    ChildProcess sheet;
    ASSERT_TRUE(startSheet(sheet));
    ASSERT_NE(shownSheet(), static_cast<Window>(None)) << x.saverErrors();
    EXPECT_TRUE(stored("\"UCA\"=dword:00000001"));
    EXPECT_TRUE(stored("\"UCC\"=dword:00000001"));

    ChildProcess second;
    ASSERT_TRUE(startSheet(second));
    EXPECT_EQ(second.waitExit(kQuickly), 0);
    EXPECT_TRUE(stored("\"UCA\"=dword:00000002"));
    EXPECT_TRUE(stored("\"UCC\"=dword:00000002"));

    // A stored 2 shows unchecked: the first press checks it and stores 1.
    keys(kToFirstBox);
    keys({"space"});
    EXPECT_TRUE(stored("\"ShowTextOverlays\"=dword:00000001"));
    keys({"space"});
    EXPECT_TRUE(stored("\"ShowTextOverlays\"=dword:00000000"));
    keys({"Tab", "space"});
    EXPECT_TRUE(stored("\"PermitMonitorPowerSaving\"=dword:00000001"));
    keys({"Tab", "space"});
    EXPECT_TRUE(stored("\"UseFastCodec\"=dword:00000001"));

    // Help with no AppDir: a beep and nothing opened.
    bell.take();
    keys(kFromLastBoxToHelp);
    keys({"Return"});
    EXPECT_TRUE(bell.rings(kQuickly));
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(sheet.running());

    keys({"Escape"});
    EXPECT_EQ(sheet.waitExit(kQuickly), 0) << x.saverErrors();
    EXPECT_EQ(x.topLevel(kTitle), static_cast<Window>(None));
    // The lock went with the first sheet: a new one shows.
    ChildProcess third;
    ASSERT_TRUE(startSheet(third, {}));
    EXPECT_NE(shownSheet(), static_cast<Window>(None));
    keys({"Return"}); // OK, the default
    EXPECT_EQ(third.waitExit(kQuickly), 0);
}

TEST_F(SheetOnX, LinksAndHelpOpenThroughXdgOpenAndTheSheetFollowsItsParent) {
    x.writeSettings("\"AppDir\"=\"/opt/kestrova\"\n\"InstallerFilename\"=\"setup_17.exe\"\n");
    const Window parent = x.makeWindow(0, 0, 50, 50);
    ChildProcess sheet;
    ASSERT_TRUE(startSheet(sheet, {"/c:" + std::to_string(parent)}));
    const Window shown = shownSheet();
    ASSERT_NE(shown, static_cast<Window>(None)) << x.saverErrors();
    Window transientFor = None;
    EXPECT_TRUE(XGetTransientForHint(x.display(), shown, &transientFor));
    EXPECT_EQ(transientFor, parent);

    keys({"Tab", "Tab", "Return"});
    keys({"Tab", "space"});
    keys({"Tab", "Tab", "Tab"}); // the three boxes
    keys(kFromLastBoxToHelp);
    keys({"Return"});
    EXPECT_TRUE(eventually(
        [&] {
            return opened() == "mailto:kv@tavrenith.example\n"
                               "http://www.tavrenith.example/kestrova/?aff=17\n"
                               "/opt/kestrova/help.htm\n";
        },
        kQuickly))
        << opened();
    EXPECT_TRUE(sheet.running());
    keys({"Tab", "Return"}); // OK
    EXPECT_EQ(sheet.waitExit(kQuickly), 0) << x.saverErrors();
}

// The idle watcher's row, with the real kestrova-idle beside the sheet: on writes the autostart
// entry and starts the watcher, new minutes are stored and reach it, off removes the entry and
// stops it; a new sheet shows what is there.
TEST_F(SheetOnX, TheIdleRowTurnsTheWatcherOnAndOffAndItsMinutesReachIt) {
    setenv("XDG_RUNTIME_DIR", x.folder().c_str(), 1); // where the children keep the watcher's lock
    struct WatcherStopped {
        ~WatcherStopped() {
            stopIdleWatcher();
            unsetenv("XDG_RUNTIME_DIR");
        }
    } stopped;
    const std::string entry = x.folder() + "/config/autostart/kestrova-idle.desktop";
    const auto watcherPid = [] {
        int pid = 0;
        return idleWatcherRunning(&pid) ? pid : 0;
    };
    const std::vector<std::string> toIdleBox = {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"};
    x.writeSettings("\"IdleMinutes\"=dword:00000003\n");

    ChildProcess sheet;
    ASSERT_TRUE(startSheet(sheet));
    ASSERT_NE(shownSheet(), static_cast<Window>(None)) << x.saverErrors();
    keys(toIdleBox);
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return watcherPid() != 0; }, kQuickly)) << x.saverErrors();
    EXPECT_NE(readWholeFile(entry).find("Exec=\"" + x.programFolder() + "/kestrova-idle\""),
              std::string::npos);
    EXPECT_TRUE(stored("\"IdleMinutes\"=dword:00000003"));
    const int watcher = watcherPid();
    // Typed minutes count once the field is left; the running watcher takes them.
    keys({"Tab", "ctrl+a", "4", "5", "Tab"});
    EXPECT_TRUE(stored("\"IdleMinutes\"=dword:0000002d"));
    EXPECT_EQ(watcherPid(), watcher);
    keys({"Escape"});
    EXPECT_EQ(sheet.waitExit(kQuickly), 0) << x.saverErrors();
    EXPECT_EQ(watcherPid(), watcher); // it outlives the sheet

    // A new sheet shows the row on with its minutes: one press turns it off, the next on again
    // with the minutes shown.
    ChildProcess again;
    ASSERT_TRUE(startSheet(again));
    ASSERT_NE(shownSheet(), static_cast<Window>(None)) << x.saverErrors();
    keys(toIdleBox);
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return watcherPid() == 0; }, kQuickly));
    EXPECT_FALSE(std::filesystem::exists(entry));
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return watcherPid() != 0; }, kQuickly));
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(stored("\"IdleMinutes\"=dword:0000002d"));
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return watcherPid() == 0; }, kQuickly));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(stored("\"IdleMinutes\"=dword:0000002d"));
    keys({"Escape"});
    EXPECT_EQ(again.waitExit(kQuickly), 0) << x.saverErrors();
}

// Windows on the screen, the sheet's and any message's.
int viewableTopLevels(XSession& x) {
    int count = 0;
    for (const Window window : x.children(DefaultRootWindow(x.display()))) {
        XWindowAttributes attributes{};
        count += XGetWindowAttributes(x.display(), window, &attributes) &&
                         attributes.map_state == IsViewable
                     ? 1
                     : 0;
    }
    return count;
}

TEST_F(SheetOnX, ALinkOrHelpThatCannotBeOpenedIsIgnoredSilentlyAndTheSheetKeepsWorking) {
    struct Opener {
        const char* name;
        const char* script; // nullptr: no xdg-open on PATH at all
    };
    const std::vector<Opener> openers = {
        {"no xdg-open", nullptr},
        {"an xdg-open that fails", "echo 'xdg-open: no method available' >&2\nexit 3\n"},
    };
    x.writeSettings("\"AppDir\"=\"/opt/kestrova\"\n");
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.name);
        const std::string folder = x.folder() + "/" + (opener.script ? "failing" : "none");
        std::filesystem::create_directories(folder);
        if (opener.script != nullptr) {
            const std::string path = folder + "/xdg-open";
            std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>" << record() << "\n"
                                << opener.script;
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        std::filesystem::remove(record());
        ChildProcess sheet;
        ASSERT_TRUE(x.startSaver(sheet, {"/c"}, {"PATH=" + folder}));
        ASSERT_NE(shownSheet(), static_cast<Window>(None)) << x.saverErrors();
        const int windows = viewableTopLevels(x);

        keys({"Tab", "Tab", "Return"}); // the e-mail link
        keys({"Tab", "space"});         // the web link
        keys({"Tab", "Tab", "Tab"});    // the three boxes
        keys(kFromLastBoxToHelp);
        keys({"Return"}); // Help
        if (opener.script != nullptr) {
            EXPECT_TRUE(eventually(
                [&] {
                    return opened() == "mailto:kv@tavrenith.example\n"
                                       "http://www.tavrenith.example/kestrova/\n"
                                       "/opt/kestrova/help.htm\n";
                },
                kQuickly))
                << opened();
        }
        // No message comes up, and the sheet still takes its boxes.
        keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"});
        EXPECT_TRUE(stored("\"UseFastCodec\"=dword:00000001"));
        EXPECT_TRUE(sheet.running());
        EXPECT_EQ(viewableTopLevels(x), windows);
        keys({"space"}); // back to unchecked for the next row
        EXPECT_TRUE(stored("\"UseFastCodec\"=dword:00000000"));
        keys({"Escape"});
        EXPECT_EQ(sheet.waitExit(kQuickly), 0) << x.saverErrors();
    }
}

TEST_F(SheetOnX, AWindowIdThatNamesNoWindowStillShowsTheSheetWithTheFirstStartDefaults) {
    ChildProcess sheet;
    ASSERT_TRUE(startSheet(sheet, {"/c:12345"}));
    ASSERT_NE(shownSheet(), static_cast<Window>(None)) << x.saverErrors();
    // Show Text Overlays starts checked, the others unchecked: one press each turns them over.
    keys(kToFirstBox);
    keys({"space", "Tab", "space", "Tab", "space"});
    EXPECT_TRUE(stored("\"ShowTextOverlays\"=dword:00000000"));
    EXPECT_TRUE(stored("\"PermitMonitorPowerSaving\"=dword:00000001"));
    EXPECT_TRUE(stored("\"UseFastCodec\"=dword:00000001"));
    keys({"Escape"});
    EXPECT_EQ(sheet.waitExit(kQuickly), 0);
}

// The centre of the checked box, found by its fill (the theme's blue) in the lower half of the
// sheet, where nothing else has it; false when there is no such box.
bool checkedBoxCentre(Display* display, Window sheet, int& x, int& y) {
    const WindowPixels image = readWindowPixels(display, sheet);
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int row = image.height / 2; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const unsigned long pixel = image.at(column, row);
            const int red = static_cast<int>(pixel >> 16 & 0xff);
            const int green = static_cast<int>(pixel >> 8 & 0xff);
            const int blue = static_cast<int>(pixel & 0xff);
            if (red < 90 && green > 100 && green < 170 && blue > 200) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    if (width < 8 || width > 30 || height < 8 || height > 30) {
        return false;
    }
    x = (left + right) / 2;
    y = (top + bottom) / 2;
    return true;
}

TEST_F(SheetOnX, AMouseClickOnABoxIsStoredAtOnce) {
    ChildProcess sheet;
    ASSERT_TRUE(startSheet(sheet));
    const Window shown = shownSheet();
    ASSERT_NE(shown, static_cast<Window>(None)) << x.saverErrors();
    int boxX = 0;
    int boxY = 0;
    // Show Text Overlays, checked at the first start.
    ASSERT_TRUE(
        eventually([&] { return checkedBoxCentre(x.display(), shown, boxX, boxY); }, kQuickly));
    const std::vector<std::string> click = {"xdotool",
                                            "mousemove",
                                            "--window",
                                            hexId(shown),
                                            std::to_string(boxX),
                                            std::to_string(boxY),
                                            "click",
                                            "1"};
    ASSERT_EQ(x.run(click), 0);
    EXPECT_TRUE(stored("\"ShowTextOverlays\"=dword:00000000"));
    ASSERT_EQ(x.run(click), 0);
    EXPECT_TRUE(stored("\"ShowTextOverlays\"=dword:00000001"));
    keys({"Escape"});
    EXPECT_EQ(sheet.waitExit(kQuickly), 0);
}

} // namespace

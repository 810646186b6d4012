// The settings sheet's link pointer under Wine: it comes from the system's help program
// (winhlp32.exe in the Windows folder) when that has one; without the program, or without the
// pointer in it, the links show the normal pointer and still open. The pointer is read as the X
// server shows it (XFixes), the link opened through the shell's mailto: handler.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/win32/wine_desktop.h"
#include "tests/x11/pointer_image.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kStarted = 60000; // ms for a program to come up under Wine, under load
constexpr int kQuickly = 10000;
constexpr int kSettle = 1500; // ms for the pointer to follow a move, where it is not to change
constexpr const char kSheetTitle[] = " Kestrova";
constexpr int kVersionLineId = 1074;
constexpr int kMailLinkId = 1012;
// Wine's own help program: it has no link pointer.
constexpr const char kWineHelpProgram[] =
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/winhlp32.exe";

// The stand-in's pointer: a 16 x 24 block with a white rim.
constexpr int kStandInPointerPixels = 16 * 24;

class SheetLinkPointer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (WineDesktop::windowsPrograms().empty()) {
            GTEST_SKIP() << "KESTROVA_WINDOWS_BIN is not set (scripts/windows-test.sh sets it)";
        }
        ASSERT_TRUE(wine.ready()) << "Xvfb or the Wine prefix could not be made";
        ASSERT_TRUE(canReadPointer(display()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(helpProgram(), ignored);
        wine.run({"wine", "reg", "delete", "HKCR\\mailto\\shell\\open\\command", "/f"});
    }

    Display* display() { return wine.x().display(); }
    std::string helpProgram() const { return wine.windowsFolder() + "/winhlp32.exe"; }

    PointerImage pointer() { return shownPointer(display()); }

    WineDesktop& wine = WineDesktop::get();
};

TEST_F(SheetLinkPointer, TheHelpProgramsHandWhereItHasOneElseTheNormalPointerAndTheLinkOpens) {
    struct Case {
        const char* name;
        std::string helpProgram; // copied to C:\windows\winhlp32.exe; none when empty
        bool hand;
    };
    const std::vector<Case> cases = {
        {"no help program (as in a fresh Wine prefix)", "", false},
        {"a help program without the pointer (Wine's own)", kWineHelpProgram, false},
        {"a help program with it", WineDesktop::testPrograms() + "/link-cursor-stand-in.exe", true},
    };
    // The mail link is seen to open when the shell's mailto: handler writes its target down.
    const std::string opened = wine.windowsFolder() + "/temp/kestrova-link.txt";
    ASSERT_EQ(wine.run({"wine", "reg", "add", "HKCR\\mailto\\shell\\open\\command", "/ve", "/d",
                        "C:\\windows\\system32\\cmd.exe /c echo %1> "
                        "C:\\windows\\temp\\kestrova-link.txt",
                        "/f"}),
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.helpProgram.empty() && !fs::exists(c.helpProgram)) {
            ADD_FAILURE() << c.helpProgram << " is missing";
            continue;
        }
        fs::remove(helpProgram());
        if (!c.helpProgram.empty()) {
            ASSERT_TRUE(fs::copy_file(c.helpProgram, helpProgram()));
        }
        fs::remove(opened);
        ChildProcess sheet;
        ASSERT_TRUE(wine.start(sheet, {"Kestrova.scr", "/c"}));
        ASSERT_TRUE(eventually([&] { return wine.windowTitled(kSheetTitle) != None; }, kStarted));

        // The normal pointer, as the page shows it over plain text.
        ASSERT_TRUE(wine.pointAtControl(kSheetTitle, kVersionLineId));
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettle));
        const PointerImage normal = pointer();
        ASSERT_GT(normal.width, 0);
        ASSERT_TRUE(wine.pointAtControl(kSheetTitle, kMailLinkId));
        if (c.hand) {
            EXPECT_TRUE(eventually([&] { return !(pointer() == normal); }, kQuickly));
            EXPECT_EQ(pointer().opaquePixels(), kStandInPointerPixels);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettle));
            EXPECT_EQ(pointer(), normal);
            // The link works all the same.
            EXPECT_EQ(wine.x().run({"xdotool", "click", "1"}), 0);
            std::string target;
            EXPECT_TRUE(eventually(
                [&] {
                    std::ifstream in(opened);
                    std::getline(in, target);
                    return target.rfind("mailto:", 0) == 0;
                },
                kStarted))
                << target;
        }
        EXPECT_EQ(wine.run({"wine", wine.probe(), kSheetTitle, "click", "1"}), 0); // OK
        EXPECT_EQ(sheet.waitExit(kQuickly), 0);
    }
}

} // namespace

// The configuration sheet, its links and Help, and weblaunch.exe, under Wine as a user meets
// them. What the shell is asked to open is seen through stand-ins registered in the prefix as the
// handlers of web addresses, mail addresses and HTML files: each writes down the exact words it
// was given.
#include "tests/win32/wine_fixture.h"
#include "tests/x11/bell_counter.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char kKey[] = "HKCU\\Software\\Tavrenith\\Kestrova";
// The setup's machine-wide copy of AppDir and InstallerFilename.
constexpr const char kMachineKey[] = "HKLM\\Software\\Tavrenith\\Kestrova";
constexpr const char kHomePage[] = "http://www.tavrenith.example/kestrova/";
constexpr int kWebLinkId = 1011;
constexpr int kMailLinkId = 1012;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kHelpId = 9;
constexpr int kNotOpened = 3000; // ms in which a stand-in that is not to run shows it has not

// The handlers the stand-in takes the place of.
const char* const kHandlers[] = {"HKCR\\http\\shell\\open\\command",
                                 "HKCR\\mailto\\shell\\open\\command",
                                 "HKCR\\htmlfile\\shell\\open\\command"};

class SheetPaths : public WineSaver {
  protected:
    void SetUp() override {
        WineSaver::SetUp();
        if (IsSkipped()) {
            return;
        }
        for (const char* handler : kHandlers) {
            ASSERT_EQ(wine.run({"wine", "reg", "add", handler, "/ve", "/d",
                                "C:\\windows\\system32\\cmd.exe /c echo %1> "
                                "C:\\windows\\temp\\kestrova-opened.txt",
                                "/f"}),
                      0);
        }
        ASSERT_EQ(wine.run({"wine", "reg", "add", "HKCR\\.htm", "/ve", "/d", "htmlfile", "/f"}), 0);
        forgetOpened();
    }
    void TearDown() override {
        for (const char* handler : kHandlers) {
            wine.run({"wine", "reg", "delete", handler, "/f"});
        }
        if (machineCopyWritten) { // the other cases of this prefix have none
            wine.run({"wine", "reg", "delete", kMachineKey, "/v", "AppDir", "/f"});
        }
    }

    std::string openedFile() const { return wine.windowsFolder() + "/temp/kestrova-opened.txt"; }
    void forgetOpened() {
        std::error_code ignored;
        fs::remove(openedFile(), ignored);
    }
    // What the stand-in was asked to open; empty until it has run.
    std::string opened() {
        std::ifstream in(openedFile());
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        return line;
    }
    std::string waitOpened() {
        std::string text;
        eventually([&] { return !(text = opened()).empty(); }, kStarted);
        return text;
    }
    // A real click in the middle of a control of the sheet, as a user makes it.
    bool clickControl(int id) {
        return wine.pointAtControl(kSheetTitle, id) && wine.x().run({"xdotool", "click", "1"}) == 0;
    }
    bool openSheet(ChildProcess& sheet, const std::vector<std::string>& arguments = {"/c"}) {
        std::vector<std::string> command = {"Kestrova.scr"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return wine.start(sheet, command) && waitForWindow(kSheetTitle) != None;
    }
    void closeSheet(ChildProcess& sheet) {
        EXPECT_EQ(probe({kSheetTitle, "click", std::to_string(kOkId)}), 0);
        EXPECT_EQ(sheet.waitExit(kQuickly), 0);
    }
    // "<visible> <enabled> <left> <top> <right> <bottom>" of a button of the sheet.
    std::vector<int> button(int id) {
        std::string text;
        probe({kSheetTitle, "button", std::to_string(id)}, &text);
        std::istringstream numbers(text);
        std::vector<int> values;
        for (int value = 0; numbers >> value;) {
            values.push_back(value);
        }
        return values;
    }
    void setText(const char* name, const char* type, const std::string& data,
                 const char* key = kKey) {
        // Wine's reg tool now and then fails a write while the programs of the last case are
        // still ending: the value must land before the case goes on, so it is written again.
        std::string said;
        EXPECT_TRUE(eventually(
            [&] {
                return wine.run(
                           {"wine", "reg", "add", key, "/v", name, "/t", type, "/d", data, "/f"},
                           &said) == 0;
            },
            kStarted))
            << "reg add " << name << ": " << said;
        machineCopyWritten = machineCopyWritten || key == kMachineKey;
    }

    bool machineCopyWritten = false;
};

TEST_F(SheetPaths, ThePageShowsItsFixedTextsOkMovesLeftAndCancelIsHidden) {
    ChildProcess sheet;
    ASSERT_TRUE(openSheet(sheet));
    std::string tabs;
    EXPECT_EQ(probe({kSheetTitle, "tabs"}, &tabs), 0);
    EXPECT_EQ(tabs.substr(0, tabs.find_first_of("\r\n")), "[  Introduction  ]");
    std::string controls;
    probe({kSheetTitle, "list"}, &controls);
    for (const char* label :
         {"1133 Static 0 Email:", "1134 Static 0 Internet:", "1012 Static 0 kv@tavrenith.example",
          "1011 Static 0 www.tavrenith.example"}) {
        EXPECT_NE(controls.find(label), std::string::npos) << label << " in\n" << controls;
    }

    const std::vector<int> ok = button(kOkId);
    const std::vector<int> cancel = button(kCancelId);
    const std::vector<int> help = button(kHelpId);
    ASSERT_EQ(ok.size(), 6u);
    ASSERT_EQ(cancel.size(), 6u);
    ASSERT_EQ(help.size(), 6u);
    EXPECT_EQ(cancel[0], 0) << "Cancel shown";
    EXPECT_EQ(cancel[1], 0) << "Cancel enabled";
    EXPECT_EQ(ok[0], 1);
    EXPECT_EQ(help[0], 1);
    // The buttons stand at equal steps from the right; OK's own place is one step left of
    // Cancel, and it stands 106 pixels further left, at the same height and size.
    const int step = help[2] - cancel[2];
    EXPECT_EQ(ok[2], cancel[2] - step - 106);
    EXPECT_EQ(ok[3], cancel[3]);
    EXPECT_EQ(ok[4] - ok[2], cancel[4] - cancel[2]);
    EXPECT_EQ(ok[5], cancel[5]);
    closeSheet(sheet);
}

TEST_F(SheetPaths, EachLinkTextFitsItsControlInThePagesFont) {
    ChildProcess sheet;
    ASSERT_TRUE(openSheet(sheet));
    std::string fits;
    std::string saver = "Z:" + wine.programFolder() + "/Kestrova.scr";
    std::replace(saver.begin(), saver.end(), '/', '\\');
    ASSERT_EQ(probe({kSheetTitle, "fit", saver}, &fits), 0) << fits;
    std::istringstream lines(fits);
    int measured = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int id = 0;
        int textWidth = 0;
        int controlWidth = 0;
        if (words >> id >> textWidth >> controlWidth) {
            ++measured;
            EXPECT_GT(textWidth, 0) << line;
            EXPECT_LE(textWidth, controlWidth) << line;
        }
    }
    EXPECT_EQ(measured, 2) << fits;
    closeSheet(sheet);
}

TEST_F(SheetPaths, EachConfigurationCommandLineOpensTheSheetWithoutAnOwner) {
    ChildProcess host;
    ASSERT_TRUE(
        wine.start(host, {"window-probe.exe", "host", "Display Settings", "300", "200", "600"}));
    ASSERT_NE(waitForWindow("Display Settings"), static_cast<Window>(None));
    std::string handle;
    ASSERT_EQ(probe({"Display Settings", "handle"}, &handle), 0);
    handle = handle.substr(0, handle.find_first_of("\r\n"));
    ASSERT_FALSE(handle.empty());

    const std::vector<std::vector<std::string>> commandLines = {
        {"/c:" + handle},
        {"/c:"}, // no handle: the foreground window is the parent
        {},
        {"/c:123457"}, // names no window: the sheet opens on its own all the same
    };
    int starts = 0;
    for (const std::vector<std::string>& arguments : commandLines) {
        SCOPED_TRACE(arguments.empty() ? "no argument" : arguments[0]);
        ChildProcess sheet;
        ASSERT_TRUE(openSheet(sheet, arguments));
        ++starts;
        EXPECT_EQ(stored("UCC"), "0x" + std::to_string(starts));
        // No owner: the window that asked for it stays usable.
        std::string owner;
        EXPECT_EQ(probe({kSheetTitle, "owner"}, &owner), 0);
        EXPECT_EQ(owner.substr(0, owner.find_first_of("\r\n")), "0");
        std::string enabled;
        EXPECT_EQ(probe({"Display Settings", "enabled"}, &enabled), 0);
        EXPECT_EQ(enabled.substr(0, 1), "1");
        closeSheet(sheet);
    }
    host.signal(SIGTERM);
}

TEST_F(SheetPaths, HelpOpensHelpHtmInAppDirOrOnlyBeepsWithoutOne) {
    BellCounter bell(wine.x().name());
    ASSERT_TRUE(bell.ready());
    const fs::path appDir = fs::path(wine.windowsFolder()).parent_path() / "KestrovaApp";
    fs::create_directories(appDir);
    std::ofstream(appDir / "help.htm") << "<html></html>\n";

    setText("AppDir", "REG_SZ", "C:\\KestrovaApp");
    ChildProcess sheet;
    ASSERT_TRUE(openSheet(sheet));
    ASSERT_EQ(probe({kSheetTitle, "click", std::to_string(kHelpId)}), 0);
    EXPECT_EQ(waitOpened(), "C:\\KestrovaApp\\help.htm");
    closeSheet(sheet);

    forgetOpened();
    setText("AppDir", "REG_SZ", "");
    ASSERT_TRUE(openSheet(sheet));
    bell.take();
    ASSERT_EQ(probe({kSheetTitle, "click", std::to_string(kHelpId)}), 0);
    EXPECT_TRUE(bell.rings(kQuickly));
    EXPECT_FALSE(eventually([&] { return !opened().empty(); }, kNotOpened)) << opened();
    closeSheet(sheet);
}

// Another account moved or removed the install: the setup changed the machine-wide AppDir, while
// the user's own still names the old folder. Help opens the machine copy's page instead of a page
// that is gone; an AppDir of the user's with its page keeps it.
TEST_F(SheetPaths, HelpWithAnAppDirWithoutItsPageOpensTheMachineCopysPage) {
    const fs::path drive = fs::path(wine.windowsFolder()).parent_path();
    fs::create_directories(drive / "KestrovaMoved");
    std::ofstream(drive / "KestrovaMoved" / "help.htm") << "<html></html>\n";
    fs::create_directories(drive / "KestrovaEmpty");
    fs::create_directories(drive / "KestrovaOwn");
    std::ofstream(drive / "KestrovaOwn" / "help.htm") << "<html></html>\n";
    setText("AppDir", "REG_SZ", "C:\\KestrovaMoved", kMachineKey);
    struct Case {
        const char* name;
        const char* own; // the user's AppDir
        const char* opened;
    };
    const std::vector<Case> cases = {
        {"a folder that is gone", "C:\\KestrovaGone", "C:\\KestrovaMoved\\help.htm"},
        {"a folder without the page", "C:\\KestrovaEmpty", "C:\\KestrovaMoved\\help.htm"},
        {"a folder with the page", "C:\\KestrovaOwn", "C:\\KestrovaOwn\\help.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetOpened();
        setText("AppDir", "REG_SZ", c.own);
        ChildProcess sheet;
        ASSERT_TRUE(openSheet(sheet));
        ASSERT_EQ(probe({kSheetTitle, "click", std::to_string(kHelpId)}), 0);
        EXPECT_EQ(waitOpened(), c.opened);
        closeSheet(sheet);
    }
}

TEST_F(SheetPaths, EachLinkOpensItsExactAddress) {
    struct Case {
        const char* installer; // InstallerFilename
        int link;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"", kWebLinkId, kHomePage},
        {"kestrova_setup_0.exe", kWebLinkId, kHomePage}, // the sheet's affiliates start at 1
        {"kestrova_setup_2471.exe", kWebLinkId, std::string(kHomePage) + "?aff=2471"},
        {"", kMailLinkId, "mailto:kv@tavrenith.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installer) + " " + std::to_string(c.link));
        wine.deleteSaverKey();
        setText("InstallerFilename", "REG_SZ", c.installer);
        forgetOpened();
        ChildProcess sheet;
        ASSERT_TRUE(openSheet(sheet));
        ASSERT_TRUE(clickControl(c.link));
        EXPECT_EQ(waitOpened(), c.address);
        closeSheet(sheet);
    }
}

TEST_F(SheetPaths, WeblaunchOpensTheHomePageOrTheAffiliatesWhateverTheValuesTypeAndWritesNothing) {
    struct Case {
        const char* name;
        const char* type; // empty: no key at all
        std::string data;
        std::string address;
    };
    // More than 1000 bytes, though its first 999 would name affiliate 3.
    const std::string longName = std::string(994, 'k') + "3.exe" + "padding";
    const std::vector<Case> cases = {
        {"no key", "", "", kHomePage},
        {"a name without digits", "REG_SZ", "setup.exe", kHomePage},
        {"digits that read 0", "REG_SZ", "setup0.exe", std::string(kHomePage) + "?aff=0"},
        {"a multi-string: its first string", "REG_MULTI_SZ", "setup12.exe\\0other.exe",
         std::string(kHomePage) + "?aff=12"},
        {"eight bytes of a QWORD: \"7.exe\"", "REG_QWORD", "0x6578652e37",
         std::string(kHomePage) + "?aff=7"},
        {"five bytes of binary: \"9.exe\"", "REG_BINARY", "392e657865",
         std::string(kHomePage) + "?aff=9"},
        {"longer than 1000 bytes: not read", "REG_SZ", longName, kHomePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wine.deleteSaverKey();
        if (*c.type != '\0') {
            setText("InstallerFilename", c.type, c.data);
        }
        const auto before = wine.saverKey();
        forgetOpened();
        ChildProcess launcher;
        ASSERT_TRUE(wine.start(launcher, {"weblaunch.exe", "-homepage"}));
        EXPECT_EQ(launcher.waitExit(kStarted), 0);
        EXPECT_EQ(waitOpened(), c.address);
        // Read only: a missing key stays missing, a present one unchanged.
        if (*c.type == '\0') {
            EXPECT_NE(wine.run({"wine", "reg", "query", kKey}), 0) << "the key was made";
        }
        const auto after = wine.saverKey();
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, entry] : before) {
            EXPECT_EQ(after.count(name), 1u) << name;
        }
    }
    // Without the option nothing opens.
    forgetOpened();
    ChildProcess launcher;
    ASSERT_TRUE(wine.start(launcher, {"weblaunch.exe", "-HOMEPAGE"}));
    EXPECT_EQ(launcher.waitExit(kStarted), 0);
    EXPECT_FALSE(eventually([&] { return !opened().empty(); }, kNotOpened)) << opened();
}

} // namespace

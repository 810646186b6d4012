// Help in the installed settings sheet of a user who has no AppDir (a fresh user): the sheet opens
// the help page that came with the program, from the package's data folder, wherever the tree was
// installed: `cmake --install` into a prefix of the test's own, and the Debian package unpacked
// into a folder. The page is opened through a stand-in xdg-open first on PATH that records it.
#include <gtest/gtest.h>

#include "tests/x11/bell_counter.h"
#include "tests/x11/x_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int kQuickly = 10000; // ms; GTK starts slowly under load
constexpr char kTitle[] = " Kestrova";

class InstalledHelp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        ASSERT_TRUE(bell.ready());
        fs::create_directories(x.folder() + "/stand-ins");
        const std::string opener = x.folder() + "/stand-ins/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>" << record() << "\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    std::string record() const { return x.folder() + "/opened"; }

    // Starts the sheet of the installed `program`, presses Help and gives what was opened.
    std::string helpOpens(const std::string& program) {
        ChildProcess sheet;
        const std::string path = x.folder() + "/stand-ins:" + std::getenv("PATH");
        EXPECT_TRUE(sheet.start({program, "/c"}, x.environment({"PATH=" + path}),
                                x.folder() + "/sheet.err"));
        Window shown = None;
        EXPECT_TRUE(eventually(
            [&] {
                shown = x.topLevel(kTitle);
                XWindowAttributes attributes{};
                return shown != None && XGetWindowAttributes(x.display(), shown, &attributes) &&
                       attributes.map_state == IsViewable;
            },
            kQuickly))
            << readWholeFile(x.folder() + "/sheet.err");
        if (shown == None) {
            return {};
        }
        x.run({"xdotool", "windowfocus", "--sync", hexId(shown)});
        bell.take();
        // From OK, Help is the one before.
        x.run({"xdotool", "key", "--delay", "60", "shift+Tab", "Return"});
        eventually([&] { return !readWholeFile(record()).empty(); }, kQuickly);
        EXPECT_EQ(bell.take(), 0);
        EXPECT_TRUE(sheet.running());
        x.run({"xdotool", "key", "Escape"});
        EXPECT_EQ(sheet.waitExit(kQuickly), 0);
        return readWholeFile(record());
    }

    static std::string readWholeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    XSession x{"1024x768x24"};
    BellCounter bell{x.name()};
};

TEST_F(InstalledHelp, AnInstallIntoAnyPrefixOpensItsOwnHelpPage) {
    const std::string prefix = x.folder() + "/prefix";
    ASSERT_EQ(x.run({"cmake", "--install", KESTROVA_BUILD_FOLDER, "--prefix", prefix}), 0);
    const std::string page = prefix + "/share/kestrova/help.htm";
    ASSERT_TRUE(fs::exists(page));
    EXPECT_EQ(helpOpens(prefix + "/libexec/xscreensaver/kestrova"), page + "\n");
}

TEST_F(InstalledHelp, ThePackageOpensTheHelpPageInItsDataFolder) {
    std::string package;
    for (const auto& entry : fs::directory_iterator(KESTROVA_PACKAGE_FOLDER)) {
        if (entry.path().extension() == ".deb") {
            package = entry.path();
        }
    }
    ASSERT_FALSE(package.empty()) << "no package in " << KESTROVA_PACKAGE_FOLDER;
    const std::string root = x.folder() + "/root";
    ASSERT_EQ(x.run({"dpkg-deb", "-x", package, root}), 0);
    // Through the link on PATH, as a user starts it.
    EXPECT_EQ(helpOpens(root + "/usr/bin/kestrova"), root + "/usr/share/kestrova/help.htm\n");
}

} // namespace

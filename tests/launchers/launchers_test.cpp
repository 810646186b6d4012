// weblaunch and saverconfig as real programs, with a stand-in xdg-open (and a stand-in saver)
// that record the arguments they were started with.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// In milliseconds: the longest wait for a program to end, and for its start to be recorded.
constexpr int kQuickly = 3000;
constexpr int kSettle = 300; // ms to let a program that must not be started show up

// A file that does not exist reads as an empty string, which is how the tests see that nothing was
// opened.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Launchers : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrova-launch-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and is read only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/stand-ins");
        // Records its arguments, one a line, and a line "--" after each start.
        writeScript(folder + "/stand-ins/xdg-open", "printf '%s\\n' \"$@\" -- >>" + record());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string record() const { return folder + "/opened"; }
    // The stream is a temporary and closes at the end of its statement, so the script is complete
    // before it is made executable and run.
    void writeScript(const std::string& path, const std::string& body) const {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Replaces the whole store: the given lines become the only values under the key. run() points
    // XDG_CONFIG_HOME at this config folder.
    void writeSettings(const std::string& lines) const {
        std::filesystem::create_directories(folder + "/config/Tavrenith");
        std::ofstream(folder + "/config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
            << lines;
    }
    // Runs `program` with the stand-ins first on PATH; its exit status.
    int run(const std::vector<std::string>& argv) const {
        // Two results cannot be mistaken for an exit status: -2 when the program did not start, -3
        // when it had not ended within kQuickly.
        ChildProcess child;
        const std::string path = folder + "/stand-ins:" + std::getenv("PATH");
        if (!child.start(argv, {"PATH=" + path, "XDG_CONFIG_HOME=" + folder + "/config"},
                         folder + "/errors")) {
            return -2;
        }
        return child.waitExit(kQuickly).value_or(-3);
    }
    // What the stand-in was given, once `starts` starts have been recorded.
    std::string opened(int starts, int milliseconds = kQuickly) const {
        // The opener may still be writing after the launcher has ended, hence the wait. Its
        // outcome is dropped on purpose: the caller compares the text, which also shows what went
        // wrong.
        eventually(
            [&] {
                const std::string text = readText(record());
                size_t count = 0;
                // Each start ends with a "--" line, so "/c\n--\n" counts as one; the step of 3
                // moves past the marker just found.
                for (size_t at = 0; (at = text.find("--\n", at)) != std::string::npos; at += 3) {
                    ++count;
                }
                return count >= static_cast<size_t>(starts);
            },
            milliseconds);
        return readText(record());
    }

    std::string folder;
};

TEST_F(Launchers, WeblaunchOpensTheHomePageOnlyForTheExactOptionAndPicksTheAffiliateByNumber) {
    const std::string home = "http://www.tavrenith.example/kestrova/\n--\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* settings; // null: no settings file at all
        std::string opens;    // empty: nothing
    };
    // The option counts anywhere inside an argument, but only in small letters. The affiliate
    // number comes from the digits in the installer's file name; without digits the plain address
    // is opened.
    const std::vector<Case> cases = {
        {"no arguments", {}, nullptr, ""},
        {"capitals do not count", {"-HOMEPAGE"}, nullptr, ""},
        {"no store", {"-homepage"}, nullptr, home},
        {"letters glued on both ends", {"x-homepagey"}, nullptr, home},
        {"among other words", {"/q", "-homepage", "more"}, nullptr, home},
        {"no digits", {"-homepage"}, "\"InstallerFilename\"=\"setup.exe\"\n", home},
        {"number 0 counts here",
         {"-homepage"},
         "\"InstallerFilename\"=\"setup0.exe\"\n",
         "http://www.tavrenith.example/kestrova/?aff=0\n--\n"},
        {"number 2471",
         {"-homepage"},
         "\"InstallerFilename\"=\"kestrova_setup_2471.exe\"\n",
         "http://www.tavrenith.example/kestrova/?aff=2471\n--\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder + "/config");
        std::filesystem::remove(record());
        if (c.settings != nullptr) {
            writeSettings(c.settings);
        }
        std::vector<std::string> argv = {WEBLAUNCH_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The status is 0 whether or not a page was opened.
        EXPECT_EQ(run(argv), 0);
        EXPECT_EQ(opened(1, c.opens.empty() ? kSettle : kQuickly), c.opens);
    }
    // Reading is all it does: the store is as it was.
    EXPECT_EQ(readText(folder + "/config/Tavrenith/Kestrova.reg"),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
              "\"InstallerFilename\"=\"kestrova_setup_2471.exe\"\n");
}

TEST_F(Launchers, SaverconfigStartsTheSaverBesideItWithSlashCAndEndsWithZeroWithoutOne) {
    const std::string installed = folder + "/installed";
    std::filesystem::create_directories(installed);
    // The saver is looked for in the program's own folder, so a copy is run from one whose
    // contents the test controls.
    std::filesystem::copy_file(SAVERCONFIG_PROGRAM, installed + "/saverconfig");
    EXPECT_EQ(run({installed + "/saverconfig", "ignored", "/s"}), 0); // no saver beside it
    EXPECT_EQ(opened(1, kSettle), "");

    writeScript(installed + "/kestrova", "printf '%s\\n' \"$@\" -- >>" + record());
    EXPECT_EQ(run({installed + "/saverconfig"}), 0);
    // The exact text shows a single start with /c as the only argument.
    EXPECT_EQ(opened(1), "/c\n--\n");
}

} // namespace

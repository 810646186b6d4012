// Kestrova.scr, weblaunch.exe and saverconfig.exe as they are shipped, under Wine on Xvfb: the
// screen read back with XGetImage, the registry with `wine reg query`, the sheet's controls with
// window-probe.exe. Skipped when KESTROVA_WINDOWS_BIN does not name the cross-built programs.
#include "tests/win32/wine_fixture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int kScreenWidth = 800; // the Wine desktop's screen
constexpr int kScreenHeight = 600;

uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The middle of the screen, where the scene is and the connection log never reaches.
TEST_F(WineSaver, FullScreenRendersStoresEveryValueTakesAScreenshotAndAKeyEndsItWithZero) {
    ChildProcess saver;
    ASSERT_TRUE(wine.start(saver, {"Kestrova.scr", "/s"}));
    const Window window = waitForWindow(kSaverTitle);
    ASSERT_NE(window, static_cast<Window>(None)) << "no full-screen window";
    // On the screen as a person sees it: the connection log's first lines at the top left, over
    // black.
    EXPECT_TRUE(eventually([&] { return logOnScreen(); }, kStarted));
    EXPECT_EQ(litOnScreen(0, kScreenHeight * 2 / 5, kScreenWidth, kScreenHeight / 5), 0);

    // Every value of the key, with its type and default; this start counted in UCA and UCS.
    const std::map<std::string, RegistryEntry> expected = {
        {"VideoHz", {"REG_DWORD", "0x0"}},
        {"VsyncEnabled", {"REG_DWORD", "0x1"}},
        {"PermitMonitorPowerSaving", {"REG_DWORD", "0x0"}},
        {"UseFastCodec", {"REG_DWORD", "0x0"}},
        {"ShowTextOverlays", {"REG_DWORD", "0x1"}},
        {"SidebandData", {"REG_DWORD", "0x0"}},
        {"UCA", {"REG_DWORD", "0x1"}},
        {"UCS", {"REG_DWORD", "0x1"}},
        {"UCC", {"REG_DWORD", "0x0"}},
        {"BCS", {"REG_DWORD", "0x0"}},
        {"LowBandwidth", {"REG_DWORD", "0x0"}},
        {"MaxDataResolutionPixels", {"REG_DWORD", "0x0"}},
        {"IPResFailures", {"REG_DWORD", "0x0"}},
        {"AppDir", {"REG_SZ", ""}},
        {"InstallerFilename", {"REG_SZ", ""}},
    };
    const std::map<std::string, RegistryEntry> key = wine.saverKey();
    ASSERT_EQ(key.size(), expected.size());
    for (const auto& [name, entry] : expected) {
        ASSERT_EQ(key.count(name), 1u) << name;
        EXPECT_EQ(key.at(name).type, entry.type) << name;
        EXPECT_EQ(key.at(name).data, entry.data) << name;
    }

    // F5: a BMP beside the program, laid out as the header table says; the saver keeps running.
    const std::string shot = wine.programFolder() + "/ksv_screenshot_000.bmp";
    std::filesystem::remove(shot);
    // Wine may drop a key that comes before it has taken the focus in: type until it lands.
    ASSERT_TRUE(eventually(
        [&] {
            wine.typeKey(window, "F5");
            return eventually([&] { return std::filesystem::exists(shot); }, kKeyLands);
        },
        kStarted));
    const uint32_t width = 800;
    const uint32_t height = 600;
    const uint32_t row = (width * 3 + 3) / 4 * 4;
    std::string bytes;
    ASSERT_TRUE(eventually(
        [&] {
            std::ifstream in(shot, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            bytes = content.str();
            return bytes.size() == 54 + row * height;
        },
        kQuickly));
    const struct {
        size_t at;
        int size;
        uint32_t value;
    } header[] = {{0, 2, 0x4d42},
                  {2, 4, 54 + row * height},
                  {6, 4, 0},
                  {10, 4, 54},
                  {14, 4, 40},
                  {18, 4, width},
                  {22, 4, height},
                  {26, 2, 1},
                  {28, 2, 24},
                  {30, 4, 0},
                  {34, 4, row * height},
                  {38, 4, 0},
                  {42, 4, 0},
                  {46, 4, 0},
                  {50, 4, 0}};
    for (const auto& field : header) {
        EXPECT_EQ(little(bytes, field.at, field.size), field.value) << "offset " << field.at;
    }
    EXPECT_NE(bytes.find_first_not_of('\0', 54), std::string::npos) << "an all-black picture";
    EXPECT_TRUE(saver.running());

    EXPECT_EQ(closeWithKey(saver, window, "a"), 0);
}

TEST_F(WineSaver, EachStartCountsAndASecondFullScreenStartLeavesAtOnce) {
    wine.setSaverDword("UCA", 41);
    wine.setSaverDword("UCS", 5);
    wine.setSaverDword("IPResFailures", 947); // straight to the scene
    ChildProcess saver;
    ASSERT_TRUE(wine.start(saver, {"Kestrova.scr", "/s"}));
    const Window window = waitForWindow(kSaverTitle);
    ASSERT_NE(window, static_cast<Window>(None));
    // The scene fills the screen: stars all over its middle band.
    EXPECT_TRUE(eventually(
        [&] { return litOnScreen(0, kScreenHeight / 3, kScreenWidth, kScreenHeight / 3) > 200; },
        kStarted));

    // The running saver is brought forward; the second program ends with 0 and counts nothing.
    ChildProcess second;
    ASSERT_TRUE(wine.start(second, {"Kestrova.scr", "/s"}));
    EXPECT_EQ(second.waitExit(kStarted), 0);
    EXPECT_EQ(stored("UCA"), "0x2a");
    EXPECT_EQ(stored("UCS"), "0x6");

    EXPECT_EQ(closeWithKey(saver, window, "Escape"), 0);
}

TEST_F(WineSaver, PreviewDrawsInTheGivenWindowCountsAndEndsWithZero) {
    std::string desktop;
    ASSERT_EQ(probe({"desktop"}, &desktop), 0);
    desktop = desktop.substr(0, desktop.find_first_of("\r\n"));
    wine.setSaverDword("BCS", 8); // the automatic close: no input ends a preview
    ChildProcess preview;
    ASSERT_TRUE(wine.start(preview, {"Kestrova.scr", "/p", desktop}));
    ASSERT_NE(waitForWindow("Preview"), static_cast<Window>(None));
    // The preview picture fills the host (here the whole desktop) on the screen.
    EXPECT_TRUE(eventually(
        [&] { return litOnScreen(0, 0, kScreenWidth, kScreenHeight) > kScreenWidth * 10; },
        kStarted));
    EXPECT_EQ(preview.waitExit(kStarted), 0);
    EXPECT_EQ(stored("UCA"), "0x1");
    EXPECT_EQ(stored("UCS"), "0x1");
}

TEST_F(WineSaver, CommandLinesThatNameNoWindowOrNoModeEndWithMinusOne) {
    for (const char* switches : {"/p 123457", "/l", "/a", "/x"}) {
        ChildProcess saver;
        std::vector<std::string> command = {"Kestrova.scr"};
        std::istringstream words(switches);
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
        ASSERT_TRUE(wine.start(saver, command));
        EXPECT_EQ(saver.waitExit(kStarted), kWindowsMinusOne) << switches;
    }
    EXPECT_TRUE(wine.saverKey().count("UCA") == 1) << "settings load in every mode";
    EXPECT_EQ(stored("UCA"), "0x0") << "no saver window, no start counted";
}

TEST_F(WineSaver, SheetShowsTheThreeBoxesStoresAClickAndASecondStartShowsNothingButCounts) {
    ChildProcess sheet;
    ASSERT_TRUE(wine.start(sheet, {"Kestrova.scr", "/c"}));
    ASSERT_NE(waitForWindow(kSheetTitle), static_cast<Window>(None));

    std::string controls;
    probe({kSheetTitle, "list"}, &controls);
    for (const char* box :
         {"1155 Button 1 Show Text Overlays", "1154 Button 0 Allow monitor power saving",
          "1153 Button 0 Use fast video codecs (lower quality)"}) {
        EXPECT_NE(controls.find(box), std::string::npos) << box << " in\n" << controls;
    }
    EXPECT_NE(controls.find("1074 Static 0 Version 1.0  -  "), std::string::npos) << controls;

    // A click is stored at once.
    EXPECT_EQ(probe({kSheetTitle, "click", "1154"}), 0);
    EXPECT_TRUE(eventually([&] { return stored("PermitMonitorPowerSaving") == "0x1"; }, kQuickly));

    // A second configuration start, here through saverconfig.exe and the shell's "config" verb:
    // nothing new is shown, yet both counters count it.
    ChildProcess launcher;
    ASSERT_TRUE(wine.start(launcher, {"saverconfig.exe"}));
    EXPECT_EQ(launcher.waitExit(kStarted), 0);
    EXPECT_TRUE(eventually([&] { return stored("UCC") == "0x2"; }, kStarted));
    EXPECT_EQ(stored("UCA"), "0x2");
    ChildProcess second;
    ASSERT_TRUE(wine.start(second, {"Kestrova.scr", "/c"}));
    EXPECT_EQ(second.waitExit(kStarted), 0);
    EXPECT_EQ(stored("UCC"), "0x3");
    EXPECT_EQ(stored("UCA"), "0x3");
    EXPECT_TRUE(sheet.running());

    EXPECT_EQ(probe({kSheetTitle, "click", "1"}), 0); // OK
    EXPECT_EQ(sheet.waitExit(kQuickly), 0);
}

// The shipped files: the three programs and the setup program made from them.
TEST_F(WineSaver, TheProgramsFolderHoldsTheShippedProgramsAndTheirSetupAndNoTestHelper) {
    std::set<std::string> programs;
    for (const auto& entry : std::filesystem::directory_iterator(WineDesktop::windowsPrograms())) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".exe" || extension == ".scr" || extension == ".dll") {
            programs.insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(programs, (std::set<std::string>{"Kestrova.scr", "KestrovaSetup.exe",
                                               "saverconfig.exe", "weblaunch.exe"}));
}

} // namespace

// KestrovaSetup.exe as a Windows user meets it, under Wine on Xvfb, each case on a fresh prefix:
// what a silent install puts where, the installed programs at work, the affiliate number carried
// by the setup's file name, a second install, an install or uninstall while Kestrova runs, and an
// uninstall that leaves nothing of the setup behind. The pages are read with window-probe.exe.
// Skipped when KESTROVA_WINDOWS_BIN does not name the cross-built programs.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "common/product.h"
#include "tests/win32/wine_desktop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kStarted = 60000; // ms for a program to come up under Wine, under load
constexpr int kQuickly = 10000; // ms for something that happens at once
constexpr int kKeyLands = 2000; // ms for a typed key to have its effect
constexpr int kLitPixels = 200; // the connection log alone lights far more

constexpr const char kSaverKey[] = "HKCU\\Software\\Tavrenith\\Kestrova";
constexpr const char kMachineSaverKey[] = "HKLM\\Software\\Tavrenith\\Kestrova";
constexpr const char kDesktopKey[] = "HKCU\\Control Panel\\Desktop";
constexpr const char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova";
constexpr const char kInstallFolder[] = "C:\\Program Files\\Tavrenith\\Kestrova";
constexpr const char kInstalledSaver[] = "C:\\windows\\system32\\Kestrova.scr";
constexpr const char kUninstaller[] = "Uninstall Kestrova.exe";
constexpr const char kStartMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char kSetupTitle[] = "Kestrova Setup";
constexpr const char kUninstallTitle[] = "Kestrova Uninstall";
constexpr const char kSheetTitle[] = " Kestrova";
constexpr const char kSaverTitle[] = "Screen Saver";
constexpr int kNextButton = 1; // Next, Install, Uninstall and Finish on the setup's pages
constexpr int kSheetOk = 1;
constexpr int kSheetHelp = 9;
constexpr int kFastCodecBox = 1153;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a prefix holds: every file and folder of drive C:, every registry key and value.
struct PrefixContents {
    std::set<std::string> files;
    std::set<std::string> registry; // "[key]" and "[key] value line"
};

// The entries of `a` that `b` lacks.
std::set<std::string> missingFrom(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> missing;
    for (const std::string& entry : a) {
        if (b.count(entry) == 0) {
            missing.insert(entry);
        }
    }
    return missing;
}

std::string listed(const std::set<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += "  " + entry + "\n";
    }
    return text;
}

// The keys and values of a Wine registry file ("[key] time" lines, then value lines, long values
// continued after a trailing backslash).
void readRegistryFile(const std::string& path, std::set<std::string>& entries) {
    std::istringstream lines(readFile(path));
    constexpr const char kDeviceClasses[] = "[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\";
    std::string key;
    std::string value;
    bool wineOwn = false;
    for (std::string line; std::getline(lines, line);) {
        if (!value.empty()) {
            value += line;
        } else if (line.rfind('[', 0) == 0) {
            key = line.substr(0, line.find(']') + 1);
            // Wine's display driver rewrites its device classes as it starts (the time of the
            // start, sometimes the class names); nothing of a setup's.
            wineOwn = key.rfind(kDeviceClasses, 0) == 0;
            if (!wineOwn) {
                entries.insert(key);
            }
            continue;
        } else if (wineOwn) {
            continue;
        } else if (line.rfind('"', 0) == 0 || line.rfind('@', 0) == 0) {
            value = line;
        } else {
            continue;
        }
        if (!value.empty() && value.back() == '\\') {
            value.pop_back();
            continue;
        }
        entries.insert(key + " " + value);
        value.clear();
    }
}

class WineSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        if (WineDesktop::windowsPrograms().empty()) {
            GTEST_SKIP() << "KESTROVA_WINDOWS_BIN is not set (scripts/windows-test.sh sets it)";
        }
        ASSERT_TRUE(wine.ready()) << "Xvfb or the Wine prefix could not be made";
        ASSERT_TRUE(fs::exists(built("KestrovaSetup.exe")));
        ASSERT_TRUE(wine.renewPrefix());
    }

    static std::string built(const std::string& name) {
        return WineDesktop::windowsPrograms() + "/" + name;
    }
    // Linux paths of what the setup installs.
    std::string installed(const std::string& name) const {
        return wine.driveC() + "/Program Files/Tavrenith/Kestrova/" + name;
    }
    std::string installedSaver() const { return wine.windowsFolder() + "/system32/Kestrova.scr"; }
    // Lit pixels of the whole screen as a person sees it (the root window).
    int litOnScreen() { return wine.x().litPixels(DefaultRootWindow(wine.x().display())); }
    std::string linuxPath(const std::string& windowsPath) const {
        std::string path = wine.driveC() + "/" + windowsPath.substr(3);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    // Runs a copy of the setup program by this file name (all that tells an affiliate's copy
    // from the plain one), silently unless told otherwise; its exit status.
    int install(const std::string& fileName = "KestrovaSetup.exe") {
        return wine.run({"wine", setupCopy(fileName), "/S"});
    }
    // A silent install into the folder typed in (a Windows path).
    int installInto(const std::string& folder) {
        return wine.run({"wine", setupCopy("KestrovaSetup.exe"), "/S", "/D=" + folder});
    }
    std::string setupCopy(const std::string& fileName) {
        const std::string folder = wine.x().folder() + "/downloads";
        fs::create_directories(folder);
        fs::copy_file(built("KestrovaSetup.exe"), folder + "/" + fileName,
                      fs::copy_options::overwrite_existing);
        return folder + "/" + fileName;
    }
    // Runs a Windows command line exactly as written (Wine would quote arguments with spaces),
    // through a batch file; its exit status.
    int runCommandLine(const std::string& line) {
        std::ofstream(wine.windowsFolder() + "/temp/kestrova-command.bat")
            << "@" << line << "\r\n@exit /b %ERRORLEVEL%\r\n";
        const int status =
            wine.run({"wine", "cmd", "/c", "C:\\windows\\temp\\kestrova-command.bat"});
        fs::remove(wine.windowsFolder() + "/temp/kestrova-command.bat");
        return status;
    }
    // A silent uninstall that waits and reports how it went: the uninstaller run from a copy
    // and told the folder, as NSIS documents it for callers that need the status.
    int uninstallAndWait(const std::string& folder = kInstallFolder) {
        const std::string copyFolder = wine.windowsFolder() + "/temp/kestrova-uninstall";
        fs::create_directories(copyFolder);
        fs::copy_file(linuxPath(folder + "\\" + kUninstaller), copyFolder + "/" + kUninstaller,
                      fs::copy_options::overwrite_existing);
        const int status = runCommandLine(std::string("\"C:\\windows\\temp\\kestrova-uninstall\\") +
                                          kUninstaller + "\" /S _?=" + folder);
        fs::remove_all(copyFolder);
        return status;
    }

    std::string value(const std::string& key, const std::string& name) {
        const auto values = wine.registryValues(key);
        const auto found = values.find(name);
        return found == values.end() ? "(none)" : found->second.data;
    }
    void setDesktopValue(const std::string& name, const std::string& text) {
        ASSERT_TRUE(wine.editRegistry({"add", kDesktopKey, "/v", name, "/d", text, "/f"}));
    }

    Window waitForWindow(const char* title) {
        Window window = None;
        eventually([&] { return (window = wine.windowTitled(title)) != None; }, kStarted);
        return window;
    }
    std::string probe(const std::string& title, const std::vector<std::string>& request) {
        std::vector<std::string> command = {"wine", wine.programFolder() + "/window-probe.exe",
                                            title};
        command.insert(command.end(), request.begin(), request.end());
        std::string output;
        wine.run(command, &output);
        return output;
    }
    // Waits for a page that shows `text`, then presses its Next (or Install, Uninstall, Finish).
    // The window's title ends in a space on the pages after the first.
    bool pressNextOn(const std::string& title, const std::string& text) {
        std::string shownIn;
        const bool shown = eventually(
            [&] {
                for (const std::string& candidate : {title, title + " "}) {
                    if (probe(candidate, {"list"}).find(text) != std::string::npos) {
                        shownIn = candidate;
                        return true;
                    }
                }
                return false;
            },
            kStarted);
        return shown && wine.run({"wine", wine.programFolder() + "/window-probe.exe", shownIn,
                                  "click", std::to_string(kNextButton)}) == 0;
    }
    bool openStartMenuLink(const std::string& name) {
        return wine.run({"wine", "start", std::string(kStartMenu) + "\\" + name + ".lnk"}) == 0;
    }
    bool closeSheet(ChildProcess* sheet = nullptr) {
        probe(kSheetTitle, {"click", std::to_string(kSheetOk)});
        return eventually([&] { return wine.windowTitled(kSheetTitle) == None; }, kStarted) &&
               (sheet == nullptr || sheet->waitExit(kQuickly).has_value());
    }

    PrefixContents contents() {
        PrefixContents found;
        for (const auto& entry : fs::recursive_directory_iterator(wine.driveC())) {
            found.files.insert(entry.path().string().substr(wine.driveC().size()));
        }
        wine.run({"wineserver", "-k"}); // writes the registry out
        readRegistryFile(wine.registryFile("system.reg"), found.registry);
        readRegistryFile(wine.registryFile("user.reg"), found.registry);
        wine.run({"wineserver", "-p"});
        return found;
    }
    // Whether the copy of the uninstaller that it starts from the temporary folder still runs.
    static bool uninstallerCopyRuns() {
        for (const auto& process : fs::directory_iterator("/proc")) {
            if (readFile(process.path().string() + "/cmdline").find("\\~nsu") !=
                std::string::npos) {
                return true;
            }
        }
        return false;
    }

    WineDesktop& wine = WineDesktop::get();
};

TEST_F(WineSetup, SilentInstallPutsEachFileValueLinkAndTheInstalledProgramsEntryInPlace) {
    ASSERT_EQ(install(), 0);

    // The programs as built, the saver where the display settings look for screen savers.
    const struct {
        std::string installed;
        std::string built;
    } files[] = {
        {installedSaver(), built("Kestrova.scr")},
        {installed("weblaunch.exe"), built("weblaunch.exe")},
        {installed("saverconfig.exe"), built("saverconfig.exe")},
        {installed("help.htm"), KESTROVA_HELP_PAGE},
    };
    uintmax_t bytes = 0;
    for (const auto& file : files) {
        EXPECT_TRUE(fs::exists(file.installed)) << file.installed;
        EXPECT_EQ(readFile(file.installed), readFile(file.built)) << file.installed;
        bytes += fs::file_size(file.built);
    }
    EXPECT_TRUE(fs::exists(installed(kUninstaller)));
    bytes += fs::file_size(installed(kUninstaller));
    for (const char* link : {"Kestrova Settings.lnk", "Kestrova on the Web.lnk"}) {
        EXPECT_TRUE(fs::exists(linuxPath(kStartMenu) + "/" + link)) << link;
    }

    // For the installing user: the folder and the setup's own name, nothing else in the key.
    const std::map<std::string, RegistryEntry> userValues = wine.registryValues(kSaverKey);
    EXPECT_EQ(userValues.size(), 2u);
    EXPECT_EQ(userValues.at("AppDir").type, "REG_SZ");
    EXPECT_EQ(userValues.at("AppDir").data, kInstallFolder);
    EXPECT_EQ(userValues.at("InstallerFilename").type, "REG_SZ");
    EXPECT_EQ(userValues.at("InstallerFilename").data, "KestrovaSetup.exe");
    // The same two for every user of the machine, in the 64-bit view only.
    const std::map<std::string, RegistryEntry> machineValues =
        wine.registryValues(kMachineSaverKey);
    EXPECT_EQ(machineValues.size(), 2u);
    EXPECT_EQ(value(kMachineSaverKey, "AppDir"), kInstallFolder);
    EXPECT_EQ(value(kMachineSaverKey, "InstallerFilename"), "KestrovaSetup.exe");
    EXPECT_NE(wine.run({"wine", "reg", "query", kMachineSaverKey, "/reg:32"}), 0);
    // Kestrova is the current screen saver.
    EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), kInstalledSaver);
    EXPECT_EQ(value(kDesktopKey, "ScreenSaveActive"), "1");

    // The installed-programs entry, in the 64-bit view only.
    const std::string uninstaller = std::string(kInstallFolder) + "\\" + kUninstaller;
    const std::map<std::string, std::string> entry = {
        {"DisplayName", "Kestrova"},
        {"Publisher", "Tavrenith"},
        {"DisplayVersion", "1.0"},
        {"InstallLocation", kInstallFolder},
        {"DisplayIcon", kInstalledSaver},
        {"UninstallString", "\"" + uninstaller + "\""},
        {"QuietUninstallString", "\"" + uninstaller + "\" /S"},
    };
    const std::map<std::string, RegistryEntry> listedValues = wine.registryValues(kUninstallKey);
    for (const auto& [name, text] : entry) {
        ASSERT_EQ(listedValues.count(name), 1u) << name;
        EXPECT_EQ(listedValues.at(name).data, text) << name;
    }
    ASSERT_EQ(listedValues.count("EstimatedSize"), 1u);
    const unsigned long kilobytes = std::stoul(listedValues.at("EstimatedSize").data, nullptr, 16);
    EXPECT_GE(kilobytes * 1024 + 5 * 1024, bytes); // whole kilobytes of each file, rounded down
    EXPECT_LE(kilobytes * 1024, bytes);
    EXPECT_NE(wine.run({"wine", "reg", "query", kUninstallKey, "/reg:32"}), 0);
}

TEST_F(WineSetup,
       TheSaverRunsFromTheSystemFolderAndTheSettingsLinkOpensTheSheetWhoseHelpIsInstalled) {
    ASSERT_EQ(install(), 0);

    // Full screen as the system starts it: it draws, and counts its start.
    ChildProcess saver;
    ASSERT_TRUE(wine.startProgram(saver, installedSaver(), {"/s"}));
    const Window window = waitForWindow(kSaverTitle);
    ASSERT_NE(window, static_cast<Window>(None)) << "no full-screen window";
    int lit = 0;
    EXPECT_TRUE(eventually([&] { return (lit = litOnScreen()) > kLitPixels; }, kStarted))
        << lit << " lit pixels";
    EXPECT_EQ(value(kSaverKey, "UCS"), "0x1");
    EXPECT_TRUE(eventually(
        [&] {
            wine.typeKey(window, "Escape");
            return saver.waitExit(kKeyLands).has_value();
        },
        kStarted));

    // The Start menu's settings link: saverconfig finds the saver in the system folder by its
    // bare name; the sheet's Help opens AppDir's help page (.htm is an HTML file, as on Windows).
    ASSERT_TRUE(wine.editRegistry({"add", "HKCR\\.htm", "/ve", "/d", "htmlfile", "/f"}));
    ASSERT_TRUE(wine.recordOpens("htmlfile"));
    ASSERT_TRUE(openStartMenuLink("Kestrova Settings"));
    ASSERT_NE(waitForWindow(kSheetTitle), static_cast<Window>(None));
    probe(kSheetTitle, {"click", std::to_string(kSheetHelp)});
    const std::string page = std::string(kInstallFolder) + "\\help.htm";
    EXPECT_TRUE(eventually([&] { return wine.openedTarget() == page; }, kStarted))
        << wine.openedTarget();
    EXPECT_TRUE(closeSheet());
}

TEST_F(WineSetup, TheWebLinkOpensTheAffiliateAddressOfTheSetupsFileNameElseThePlainHomePage) {
    char affiliateAddress[200];
    std::snprintf(affiliateAddress, sizeof affiliateAddress, kAffiliateHomePageFormat, 2471);
    const struct {
        const char* setupName;
        std::string address;
    } cases[] = {
        {"KestrovaSetup.exe", kHomePageAddress},
        {"KestrovaSetup_2471.exe", affiliateAddress},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupName);
        if (!first) {
            ASSERT_TRUE(wine.renewPrefix());
        }
        first = false;
        ASSERT_EQ(install(c.setupName), 0);
        const std::string scheme = c.address.substr(0, c.address.find(':'));
        ASSERT_TRUE(wine.recordOpens(scheme));
        ASSERT_TRUE(openStartMenuLink("Kestrova on the Web"));
        EXPECT_TRUE(eventually([&] { return wine.openedTarget() == c.address; }, kStarted))
            << wine.openedTarget();
    }
}

TEST_F(WineSetup, SilentUninstallFromTheListLeavesOnlyTheUsersSettingsAndTheFormerScreenSaver) {
    // The user's screen saver before: another one, switched off.
    setDesktopValue("SCRNSAVE.EXE", "C:\\windows\\system32\\Ribbons.scr");
    setDesktopValue("ScreenSaveActive", "0");
    const PrefixContents before = contents();

    ASSERT_EQ(install(), 0);
    // The user opens the settings and ticks a box.
    ChildProcess sheet;
    ASSERT_TRUE(wine.startProgram(sheet, installedSaver(), {"/c"}));
    ASSERT_NE(waitForWindow(kSheetTitle), static_cast<Window>(None));
    probe(kSheetTitle, {"click", std::to_string(kFastCodecBox)});
    EXPECT_TRUE(eventually([&] { return value(kSaverKey, "UseFastCodec") == "0x1"; }, kQuickly));
    ASSERT_TRUE(closeSheet(&sheet));

    // Uninstalled as the installed-programs list does it, then Windows starts again: the
    // uninstaller's own copy in the temporary folder goes then.
    const std::string command = value(kUninstallKey, "QuietUninstallString");
    EXPECT_EQ(runCommandLine(command), 0) << command;
    EXPECT_TRUE(eventually([&] { return wine.registryValues(kUninstallKey).empty(); }, kStarted));
    EXPECT_TRUE(eventually([] { return !uninstallerCopyRuns(); }, kStarted));
    ASSERT_EQ(wine.run({"wineboot", "-r"}), 0);
    const PrefixContents after = contents();

    EXPECT_EQ(after.files, before.files)
        << "new:\n"
        << listed(missingFrom(after.files, before.files)) << "gone:\n"
        << listed(missingFrom(before.files, after.files));
    // Nothing of the user's is gone (the former screen saver is back, still off); all that is
    // new is the user's own settings, without the setup's two values.
    EXPECT_EQ(missingFrom(before.registry, after.registry), std::set<std::string>{});
    const std::string userKey = "[Software\\\\Tavrenith\\\\Kestrova]";
    std::set<std::string> newValues;
    for (const std::string& entry : missingFrom(after.registry, before.registry)) {
        if (entry.rfind(userKey + " \"", 0) == 0) {
            newValues.insert(
                entry.substr(userKey.size() + 2, entry.find("\"=") - userKey.size() - 2));
        } else {
            EXPECT_TRUE(entry == userKey || entry == "[Software\\\\Tavrenith]") << entry;
        }
    }
    const std::set<std::string> usersSettings = {"VideoHz",
                                                 "VsyncEnabled",
                                                 "PermitMonitorPowerSaving",
                                                 "UseFastCodec",
                                                 "ShowTextOverlays",
                                                 "SidebandData",
                                                 "UCA",
                                                 "UCS",
                                                 "UCC",
                                                 "BCS",
                                                 "LowBandwidth",
                                                 "MaxDataResolutionPixels",
                                                 "IPResFailures"};
    EXPECT_EQ(newValues, usersSettings);
    EXPECT_EQ(after.registry.count(userKey + " \"UseFastCodec\"=dword:00000001"), 1u);
}

TEST_F(WineSetup, WhileTheSettingsAreOpenSetupAndUninstallFailAndChangeNothingThenWorkOnceClosed) {
    ASSERT_EQ(install(), 0);
    ChildProcess sheet;
    ASSERT_TRUE(wine.startProgram(sheet, installedSaver(), {"/c"}));
    ASSERT_NE(waitForWindow(kSheetTitle), static_cast<Window>(None));

    EXPECT_NE(install("KestrovaSetup_2471.exe"), 0);
    EXPECT_EQ(value(kSaverKey, "InstallerFilename"), "KestrovaSetup.exe");
    EXPECT_NE(uninstallAndWait(), 0);
    for (const std::string& file : {installedSaver(), installed("weblaunch.exe"),
                                    installed("saverconfig.exe"), installed("help.htm")}) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_EQ(value(kUninstallKey, "DisplayName"), "Kestrova");
    EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), kInstalledSaver);

    // Closed, and meanwhile the user has chosen another screen saver: that choice stays.
    ASSERT_TRUE(closeSheet(&sheet));
    setDesktopValue("SCRNSAVE.EXE", "C:\\windows\\system32\\Mystify.scr");
    EXPECT_EQ(uninstallAndWait(), 0);
    EXPECT_FALSE(fs::exists(installedSaver()));
    EXPECT_FALSE(fs::exists(installed("")));
    EXPECT_TRUE(wine.registryValues(kUninstallKey).empty());
    EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), "C:\\windows\\system32\\Mystify.scr");
}

TEST_F(WineSetup, ASetupThatCannotWriteAFileFailsAndWhatItDidCanBeUndoneFromTheList) {
    // An earlier Kestrova install's folder, with a folder where the help page is to go.
    fs::create_directories(installed("help.htm"));
    std::ofstream(installed(kUninstaller)) << "an earlier uninstaller";
    EXPECT_NE(install(), 0);
    ASSERT_EQ(value(kUninstallKey, "DisplayName"), "Kestrova");

    fs::remove(installed("help.htm"));
    EXPECT_EQ(uninstallAndWait(), 0);
    EXPECT_FALSE(fs::exists(installedSaver()));
    EXPECT_FALSE(fs::exists(installed("")));
    EXPECT_TRUE(wine.registryValues(kUninstallKey).empty());
}

TEST_F(WineSetup, ASecondInstallKeepsTheUsersSettingsAndUpdatesTheFiles) {
    ASSERT_EQ(install(), 0);
    const std::map<std::string, uint32_t> settings = {
        {"ShowTextOverlays", 0}, {"PermitMonitorPowerSaving", 1}, {"UseFastCodec", 1}, {"UCS", 7}};
    for (const auto& [name, number] : settings) {
        wine.setSaverDword(name, number);
    }
    // Files of an older version.
    std::ofstream(installed("help.htm")) << "older help";
    std::ofstream(installedSaver()) << "older saver";

    ASSERT_EQ(install("KestrovaSetup_2471.exe"), 0);
    for (const auto& [name, number] : settings) {
        char stored[16];
        std::snprintf(stored, sizeof stored, "0x%x", number);
        EXPECT_EQ(value(kSaverKey, name), stored) << name;
    }
    EXPECT_EQ(value(kSaverKey, "InstallerFilename"), "KestrovaSetup_2471.exe");
    EXPECT_EQ(value(kSaverKey, "AppDir"), kInstallFolder);
    EXPECT_EQ(readFile(installed("help.htm")), readFile(KESTROVA_HELP_PAGE));
    EXPECT_EQ(readFile(installedSaver()), readFile(built("Kestrova.scr")));

    // The second install found Kestrova chosen already and took that for no earlier choice:
    // uninstall leaves no screen saver rather than Kestrova's missing file.
    EXPECT_EQ(uninstallAndWait(), 0);
    EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), "(none)");
    EXPECT_EQ(value(kSaverKey, "UCS"), "0x7");
}

TEST_F(WineSetup,
       ADoubleClickInstallsAndSelectsKestrovaAndTheUninstallersLastPageKeepsTheSettings) {
    ChildProcess setup;
    ASSERT_TRUE(wine.startProgram(setup, setupCopy("KestrovaSetup.exe"), {}));
    ASSERT_TRUE(pressNextOn(kSetupTitle, "Welcome to Kestrova Setup"));
    ASSERT_TRUE(pressNextOn(kSetupTitle, "Choose Components"));
    ASSERT_TRUE(pressNextOn(kSetupTitle, "Choose Install Location"));
    ASSERT_TRUE(pressNextOn(kSetupTitle, "Completing Kestrova Setup"));
    EXPECT_EQ(setup.waitExit(kStarted), 0);
    EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), kInstalledSaver);
    EXPECT_EQ(value(kUninstallKey, "DisplayName"), "Kestrova");

    ChildProcess uninstall;
    ASSERT_TRUE(wine.startProgram(uninstall, installed(kUninstaller), {}));
    ASSERT_TRUE(pressNextOn(kUninstallTitle, "Remove Kestrova from your computer."));
    // The last page tells that the settings stay.
    EXPECT_TRUE(pressNextOn(kUninstallTitle, "Your own Kestrova settings were left in place"));
    EXPECT_TRUE(eventually([] { return !uninstallerCopyRuns(); }, kStarted));
    EXPECT_FALSE(fs::exists(installedSaver()));
    EXPECT_TRUE(wine.registryValues(kUninstallKey).empty());
}

TEST_F(WineSetup, UninstallGivesBackTheFormerScreenSaverExactlyWhenTheStoredPathNamesKestrova) {
    // How the user's choice may read when uninstall comes: as the setup wrote it, or as Windows
    // or the user stored it since.
    const struct {
        const char* stored;
        bool namesKestrova;
    } cases[] = {
        {"C:\\windows\\system32\\Kestrova.scr", true},
        {"C:\\WINDOWS\\SYSTEM32\\KESTROVA.SCR", true}, // the short form as older Windows stores it
        {"%SystemRoot%\\System32\\Kestrova.scr", true},
        {"%windir%\\system32\\kestrova.scr", true},
        {"C:\\windows\\system32\\..\\system32\\Kestrova.scr", true},
        {"C:\\Program Files\\Tavrenith\\Kestrova\\Kestrova.scr", false}, // same name, elsewhere
        {"C:\\windows\\system32\\Mystify.scr", false},
    };
    const std::string former = "C:\\windows\\system32\\Ribbons.scr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setDesktopValue("SCRNSAVE.EXE", former);
        ASSERT_EQ(install(), 0);
        ASSERT_TRUE(wine.editRegistry({"add", kDesktopKey, "/v", "SCRNSAVE.EXE", "/t",
                                       "REG_EXPAND_SZ", "/d", c.stored, "/f"}));
        ASSERT_EQ(uninstallAndWait(), 0);
        EXPECT_EQ(value(kDesktopKey, "SCRNSAVE.EXE"), c.namesKestrova ? former : c.stored);
    }
}

TEST_F(WineSetup, AFolderHoldingAnotherProgramsFilesGetsAKestrovaFolderAndKeepsThemAfterUninstall) {
    const std::string foreignHelp = "help of another program";
    const struct {
        const char* typed;  // the folder given to the setup
        bool made;          // it exists before the setup
        bool holdsFiles;    // it holds another program's help.htm and weblaunch.exe
        const char* folder; // where Kestrova goes
    } cases[] = {
        {"C:\\Fresh", false, false, "C:\\Fresh"},
        {"C:\\Empty", true, false, "C:\\Empty"},
        {"C:\\Tools", true, true, "C:\\Tools\\Kestrova"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = linuxPath(c.typed);
        if (c.made) {
            fs::create_directories(typed);
        }
        if (c.holdsFiles) {
            std::ofstream(typed + "/help.htm") << foreignHelp;
            std::ofstream(typed + "/weblaunch.exe") << "another program";
        }
        ASSERT_EQ(installInto(c.typed), 0);
        const std::string folder = linuxPath(c.folder);
        EXPECT_EQ(readFile(folder + "/help.htm"), readFile(KESTROVA_HELP_PAGE));
        EXPECT_EQ(value(kSaverKey, "AppDir"), c.folder);
        EXPECT_EQ(value(kUninstallKey, "InstallLocation"), c.folder);

        ASSERT_EQ(uninstallAndWait(c.folder), 0);
        EXPECT_FALSE(fs::exists(folder));
        if (c.holdsFiles) {
            EXPECT_EQ(readFile(typed + "/help.htm"), foreignHelp);
            EXPECT_EQ(readFile(typed + "/weblaunch.exe"), "another program");
        }
    }
}

TEST_F(WineSetup, AnInstallIntoAnotherFolderMovesKestrovaThereAndLeavesNothingInTheFirst) {
    ASSERT_EQ(install(), 0);
    std::ofstream(installed("notes.txt")) << "the user's own"; // stays, and so does the folder
    ASSERT_EQ(installInto("C:\\Saver"), 0);

    for (const char* name : {"weblaunch.exe", "saverconfig.exe", "help.htm", kUninstaller}) {
        EXPECT_FALSE(fs::exists(installed(name))) << name;
        EXPECT_TRUE(fs::exists(linuxPath("C:\\Saver\\") + name)) << name;
    }
    EXPECT_EQ(readFile(installed("notes.txt")), "the user's own");
    EXPECT_EQ(value(kSaverKey, "AppDir"), "C:\\Saver");
    EXPECT_EQ(value(kUninstallKey, "InstallLocation"), "C:\\Saver");

    // Without anything of the user's, the first folder and its Tavrenith parent go too.
    ASSERT_EQ(uninstallAndWait("C:\\Saver"), 0);
    fs::remove(installed("notes.txt"));
    ASSERT_EQ(install(), 0);
    ASSERT_EQ(installInto("C:\\Saver"), 0);
    EXPECT_FALSE(fs::exists(installed("")));
    EXPECT_FALSE(fs::exists(wine.driveC() + "/Program Files/Tavrenith"));
    ASSERT_EQ(uninstallAndWait("C:\\Saver"), 0);
    EXPECT_FALSE(fs::exists(linuxPath("C:\\Saver")));
}

TEST_F(WineSetup, AUserWithoutTheSetupsValuesFindsHelpAndTheAffiliateNumberInTheMachinesCopy) {
    char affiliateAddress[200];
    std::snprintf(affiliateAddress, sizeof affiliateAddress, kAffiliateHomePageFormat, 2471);
    ASSERT_TRUE(wine.editRegistry({"add", "HKCR\\.htm", "/ve", "/d", "htmlfile", "/f"}));
    const std::string page = std::string(kInstallFolder) + "\\help.htm";
    // The user's key as another account's approval leaves it: without the two values, or with
    // them empty (Kestrova ran for this user before it was installed).
    for (const bool emptyValues : {false, true}) {
        SCOPED_TRACE(emptyValues ? "empty values" : "no values");
        ASSERT_EQ(install("KestrovaSetup_2471.exe"), 0);
        for (const char* name : {"AppDir", "InstallerFilename"}) {
            if (emptyValues) {
                ASSERT_TRUE(wine.editRegistry({"add", kSaverKey, "/v", name, "/d", "", "/f"}));
            } else {
                ASSERT_TRUE(wine.editRegistry({"delete", kSaverKey, "/v", name, "/f"}));
            }
        }
        const std::string stored = emptyValues ? "" : "(none)";

        ASSERT_TRUE(wine.recordOpens("htmlfile"));
        ChildProcess sheet;
        ASSERT_TRUE(wine.startProgram(sheet, installedSaver(), {"/c"}));
        ASSERT_NE(waitForWindow(kSheetTitle), static_cast<Window>(None));
        probe(kSheetTitle, {"click", std::to_string(kSheetHelp)});
        EXPECT_TRUE(eventually([&] { return wine.openedTarget() == page; }, kStarted))
            << wine.openedTarget();
        EXPECT_TRUE(closeSheet(&sheet));

        const std::string scheme =
            std::string(affiliateAddress).substr(0, std::string(affiliateAddress).find(':'));
        ASSERT_TRUE(wine.recordOpens(scheme));
        ASSERT_TRUE(openStartMenuLink("Kestrova on the Web"));
        EXPECT_TRUE(eventually([&] { return wine.openedTarget() == affiliateAddress; }, kStarted))
            << wine.openedTarget();

        // The machine's copy is not written into the user's key: the user goes on following it.
        EXPECT_EQ(value(kSaverKey, "AppDir"), stored);
        EXPECT_EQ(value(kSaverKey, "InstallerFilename"), stored);
        ASSERT_EQ(uninstallAndWait(), 0);
        EXPECT_TRUE(wine.registryValues(kMachineSaverKey).empty());
    }
}

} // namespace

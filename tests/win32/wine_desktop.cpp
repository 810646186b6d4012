/*
 * Runs Windows programs under Wine on an X server of its own and reads back what they did. The
 * constructor sets up one prefix and one program folder, and callers of get() share them, so a
 * registry change lasts until it is undone or renewPrefix() restores the kept copy. start() leaves
 * a program running in the caller's ChildProcess, while run() waits for a command to end; both
 * take environment(), which ties them to this display and prefix. The registry helpers go through
 * reg.exe, keys and pointer moves through xdotool.
 */
#include "tests/win32/wine_desktop.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char kSaverKey[] = "HKCU\\Software\\Tavrenith\\Kestrova";
// The limit for each command of run(), so that a hanging one ends as -1 after a minute instead of
// blocking the tests.
constexpr int kCommandMilliseconds = 60000;
// Where the stand-in opener writes its target down.
constexpr const char kOpenedTarget[] = "C:\\windows\\temp\\kestrova-opened.txt";
// The same file as kOpenedTarget, seen from Linux below windowsFolder(); the two must change
// together.
constexpr const char kOpenedTargetFile[] = "/temp/kestrova-opened.txt"; // in the Windows folder

// A file that cannot be opened reads as an empty string, which openedTarget() relies on. Binary
// mode keeps any carriage returns for the callers to strip.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string WineDesktop::windowsPrograms() {
    const char* folder = std::getenv("KESTROVA_WINDOWS_BIN");
    return folder != nullptr ? folder : "";
}

// With programs in /b/win/bin this gives /b/win/test-programs. A trailing slash on the variable
// would make parent_path() drop only the slash, so the folder must be named without one.
std::string WineDesktop::testPrograms() {
    const std::string bin = windowsPrograms();
    return bin.empty() ? "" : (fs::path(bin).parent_path() / "test-programs").string();
}

WineDesktop& WineDesktop::get() {
    static WineDesktop desktop;
    return desktop;
}

WineDesktop::WineDesktop() : x_(std::make_unique<XSession>("800x600x24")) {
    const fs::path bin = windowsPrograms();
    // Leaving here keeps prefix_ empty and ready_ false, and the empty prefix_ tells the
    // destructor that there is no server to stop.
    if (!x_->ready() || bin.empty()) {
        return;
    }
    // One prefix per run, next to the programs in the build tree.
    prefix_ = (bin.parent_path() / "wineprefix").string();
    std::error_code ignored;
    // The destructor leaves the prefix in place, so one from an earlier run may still be here.
    fs::remove_all(prefix_, ignored);
    programs_ = x_->folder() + "/programs";
    fs::create_directories(programs_, ignored);
    for (const char* name : {"Kestrova.scr", "weblaunch.exe", "saverconfig.exe"}) {
        fs::copy_file(bin / name, fs::path(programs_) / name, ignored);
    }
    fs::copy_file(fs::path(testPrograms()) / "window-probe.exe",
                  fs::path(programs_) / "window-probe.exe", ignored);
    // The server stays up for the whole run, so each program starts in about a second.
    fs::create_directories(prefix_, ignored);
    run({"wineserver", "-p"});
    // The chain stops at the first failure: the registry is edited only once wineboot has set the
    // prefix up, and ready_ needs all three commands to succeed.
    ready_ = run({"wineboot", "--init"}) == 0 &&
             // The verb by which the shell opens a screen saver's configuration, as Windows has
             // it; a fresh Wine prefix lacks it.
             run({"wine", "reg", "add", "HKCR\\.scr", "/ve", "/d", "scrfile", "/f"}) == 0 &&
             run({"wine", "reg", "add", "HKCR\\scrfile\\shell\\config\\command", "/ve", "/d",
                  "\"%1\"", "/f"}) == 0;
}

WineDesktop::~WineDesktop() {
    if (!prefix_.empty()) {
        // The server was started to persist, so it has to be told to end. x_ still exists here, as
        // members are destroyed after this body, and run() needs it.
        run({"wineserver", "-k"});
        std::error_code ignored;
        fs::remove_all(prefix_ + ".fresh", ignored);
    }
}

bool WineDesktop::renewPrefix() {
    const std::string fresh = prefix_ + ".fresh";
    run({"wineserver", "-k"}); // which also writes the registry files out
    std::error_code error;
    // Links must stay links: a prefix's dosdevices folder usually has z: pointing at the root of
    // the file system, which a recursive copy would otherwise follow.
    constexpr auto kAsItIs = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    if (!freshCopyKept_) {
        fs::remove_all(fresh, error);
        fs::copy(prefix_, fresh, kAsItIs, error);
        // Set only after a complete copy; after a failure the next call clears the remains and
        // copies again.
        freshCopyKept_ = !error;
    } else {
        // Removing first drops files that tests added, and fs::copy without an overwrite option
        // reports an error for files that already exist.
        fs::remove_all(prefix_, error);
        fs::copy(fresh, prefix_, kAsItIs, error);
    }
    // The server was stopped above, so a persistent one is started again, but only over a prefix
    // that was copied without error.
    return !error && run({"wineserver", "-p"}) == 0;
}

// The empty override disables the listed modules, so Wine neither offers to install Mono or Gecko
// nor adds menu entries to the Linux desktop.
std::vector<std::string> WineDesktop::environment() const {
    return {"DISPLAY=" + x_->name(), "WINEPREFIX=" + prefix_, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=", "WINEARCH=win64"};
}

bool WineDesktop::start(ChildProcess& child, const std::vector<std::string>& programAndArgs,
                        const std::vector<std::string>& extraEnvironment) {
    // The list needs at least the program's name; what follows it becomes the arguments.
    return startProgram(child, programs_ + "/" + programAndArgs.at(0),
                        {programAndArgs.begin() + 1, programAndArgs.end()}, extraEnvironment);
}

bool WineDesktop::startProgram(ChildProcess& child, const std::string& path,
                               const std::vector<std::string>& args,
                               const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> argv = {"wine", path};
    argv.insert(argv.end(), args.begin(), args.end());
    // Wine takes the Linux working folder as the program's current directory.
    const std::string here = fs::current_path().string();
    // The path should be absolute, since Wine gets it unchanged after this switch. The working
    // folder belongs to the whole process, so it is put back as soon as the child has been
    // started.
    fs::current_path(fs::path(path).parent_path());
    std::vector<std::string> variables = environment();
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    const bool started = child.start(argv, variables, x_->folder() + "/wine.err");
    fs::current_path(here);
    return started;
}

int WineDesktop::run(const std::vector<std::string>& command, std::string* output) {
    const std::string outPath = x_->folder() + "/command.out";
    ChildProcess child;
    // When the command cannot be started, `output` is left untouched; after a timeout it holds
    // what was printed so far.
    if (!child.start(command, environment(), x_->folder() + "/wine.err", outPath)) {
        return -1;
    }
    const std::optional<int> status = child.waitExit(kCommandMilliseconds);
    if (output != nullptr) {
        *output = readFile(outPath);
    }
    return status.value_or(-1); // a command still running then is killed with the child
}

::testing::AssertionResult WineDesktop::editRegistry(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"wine", "reg"};
    command.insert(command.end(), args.begin(), args.end());
    std::string printed;
    // reg.exe once ended with status 1 on a plain add that works every other time; a second
    // attempt tells such a hiccup from a change the registry refuses.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string output;
        const int status = run(command, &output);
        if (status == 0) {
            return ::testing::AssertionSuccess();
        }
        printed += "status " + std::to_string(status) + ": " + output + "\n";
    }
    return ::testing::AssertionFailure() << "reg " << args.front() << " failed:\n" << printed;
}

std::map<std::string, RegistryEntry> WineDesktop::saverKey() {
    return registryValues(kSaverKey);
}

std::map<std::string, RegistryEntry> WineDesktop::registryValues(const std::string& key) {
    std::string text;
    std::map<std::string, RegistryEntry> values;
    if (run({"wine", "reg", "query", key}, &text) != 0) {
        return values;
    }
    // Lines of the key's values: "    NAME    TYPE    DATA" (DATA may be empty).
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // reg.exe ends its lines with CR LF, and a carriage return left on would become part of
        // the data.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t typeAt = line.find("    REG_");
        // Skips blank lines and the line naming the key, which is not indented.
        if (line.rfind("    ", 0) != 0 || typeAt == std::string::npos) {
            continue;
        }
        // For "    UCA    REG_DWORD    0x1" typeAt is 7, so the name is the 3 characters from 4.
        // The rest starts at 11, its next gap is at 9, and the data "0x1" follows 4 characters
        // later.
        const std::string name = line.substr(4, typeAt - 4);
        const std::string rest = line.substr(typeAt + 4);
        const size_t dataAt = rest.find("    ");
        RegistryEntry entry;
        entry.type = rest.substr(0, dataAt);
        entry.data = dataAt == std::string::npos ? "" : rest.substr(dataAt + 4);
        values[name] = entry;
    }
    return values;
}

// The status is ignored, so a key that is already missing is fine.
void WineDesktop::deleteSaverKey() {
    run({"wine", "reg", "delete", kSaverKey, "/f"});
}

// Written in decimal but read back in hexadecimal: 41 comes out of saverKey() as "0x29".
void WineDesktop::setSaverDword(const std::string& name, uint32_t value) {
    run({"wine", "reg", "add", kSaverKey, "/v", name, "/t", "REG_DWORD", "/d",
         std::to_string(value), "/f"});
}

bool WineDesktop::recordOpens(const std::string& shellClass) {
    std::error_code ignored;
    // Removes the target of an earlier recording, so that openedTarget() stays empty until
    // something new is opened.
    fs::remove(windowsFolder() + kOpenedTargetFile, ignored);
    return run({"wine", "reg", "add", "HKCR\\" + shellClass + "\\shell\\open\\command", "/ve", "/d",
                std::string("C:\\windows\\system32\\cmd.exe /c echo %1> ") + kOpenedTarget,
                "/f"}) == 0;
}

std::string WineDesktop::openedTarget() {
    std::string target = readFile(windowsFolder() + kOpenedTargetFile);
    // Strips the line end that echo adds.
    while (!target.empty() &&
           (target.back() == '\n' || target.back() == '\r' || target.back() == ' ')) {
        target.pop_back();
    }
    return target;
}

Window WineDesktop::windowTitled(const char* title) {
    return x_->topLevel(title);
}

bool WineDesktop::pointAtControl(const char* windowTitle, int controlId) {
    std::string place;
    if (run({"wine", probe(), windowTitle, "rect", std::to_string(controlId)}, &place) != 0) {
        return false;
    }
    std::istringstream numbers(place);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    numbers >> left >> top >> right >> bottom;
    // A control at 100 200 180 224 puts the pointer at 140, 212.
    return x_->run({"xdotool", "mousemove", std::to_string((left + right) / 2),
                    std::to_string((top + bottom) / 2)}) == 0;
}

bool WineDesktop::typeKey(Window window, const std::string& key) {
    // The window may be between two states of its own for a moment: try again until it takes
    // the focus.
    const bool focused = eventually(
        [&] {
            return x_->run({"xdotool", "windowfocus", "--sync", hexId(window)}) == 0;
        },
        5000);
    // xdotool sends the key to whichever window has the focus, hence the wait above. True means
    // the key was sent, not that the program acted on it.
    return focused && x_->run({"xdotool", "key", key}) == 0;
}

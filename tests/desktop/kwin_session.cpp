/*
 * Runs a headless KWin on a session bus of its own and gives tests its input and its pictures. The
 * constructor starts KWin with a small script that writes the session's environment to a file,
 * reads the addresses from there, and only then starts the input tool, which needs them. Input
 * goes as text lines into a FIFO, and the tool's answers are counted in its output file. Pictures
 * come from a separate program that writes a PNG, which is read back.
 */
#include "tests/desktop/kwin_session.h"

#include "tests/x11/xscreensaver_user.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Applies to the wait for KWin and again to the wait for the input tool, so the constructor can
// wait about 60 s in all.
constexpr int kStartMilliseconds = 30000;
constexpr int kInputMilliseconds = 5000;
constexpr char kSocket[] = "wayland-kestrova";

// The value of NAME in lines of NAME=VALUE, or empty.
std::string valueIn(const std::string& lines, const std::string& name) {
    // The newline before both the key and the text lets a name match only at the start of a line:
    // DISPLAY must not be found inside WAYLAND_DISPLAY=wayland-kestrova.
    const std::string key = "\n" + name + "=";
    const std::string text = "\n" + lines;
    const size_t at = text.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + key.size();
    // On a last line without a newline find() gives npos, and the count, still larger than what is
    // left, takes the text to its end.
    return text.substr(start, text.find('\n', start) - start);
}

// How many lines of `text` begin with "done".
int answered(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("done"); at != std::string::npos; at = text.find("done", at + 1)) {
        count += at == 0 || text[at - 1] == '\n' ? 1 : 0;
    }
    return count;
}

} // namespace

// Each early return leaves ready_ false, so a test has to check ready() before it uses the
// session.
KwinSession::KwinSession(const KwinOptions& options)
    : CompositorUserSession("KESTROVA_KEEP_KWIN"), options_(options) {
    if (!makeFolders("kestrova-kwin-")) {
        return;
    }
    std::error_code ignored;
    // The installed KWin carries a file capability (cap_sys_resource) that a container may refuse
    // to grant, which fails its exec; a plain copy runs without it.
    const std::string kwin = home_ + "/kwin_wayland";
    fs::copy_file("/usr/bin/kwin_wayland", kwin, ignored);
    // KWin hands its environment to the programs it starts once it (and Xwayland) are up.
    const std::string announce = home_ + "/announce.sh";
    std::ofstream(announce) << "#!/bin/sh\nenv > " << home_ << "/session.env\n";
    fs::permissions(announce, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (options_.xwayland) {
        // Where Xwayland's sockets go; KWin, not running as root, cannot make it.
        fs::create_directories("/tmp/.X11-unix", ignored);
        // Mode 1777, set explicitly because the umask can narrow what create_directories() makes:
        // every user may add a socket, and the sticky bit keeps others from removing it.
        fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit,
                        fs::perm_options::replace, ignored);
    }
    if (!giveFoldersToUser()) {
        return;
    }
    std::vector<std::string> argv = {"setsid",
                                     "dbus-run-session",
                                     "--",
                                     kwin,
                                     "--virtual",
                                     "--width",
                                     std::to_string(options_.width),
                                     "--height",
                                     std::to_string(options_.height),
                                     "--no-lockscreen",
                                     "--no-global-shortcuts",
                                     "--no-kactivities",
                                     "--socket",
                                     kSocket};
    // A scale of 1.5 is passed as "1.500000"; an output of 320 x 240 then has 480 x 360 pixels.
    if (options_.scale != 1) {
        argv.insert(argv.end(), {"--scale", std::to_string(options_.scale)});
    }
    if (options_.xwayland) {
        argv.push_back("--xwayland");
    }
    // One argument holding the whole command line, since KWin starts it as a single program.
    argv.push_back("/bin/sh " + announce);
    // A process group of its own (setsid), so that the bus, KWin and its Xwayland end together.
    if (!kwin_.start(asDaemonUser(argv),
                     {"XDG_RUNTIME_DIR=" + runtimeDir_, "HOME=" + home_,
                      "XDG_CONFIG_HOME=" + home_ + "/config", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                      "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1", "WAYLAND_DISPLAY=", "DISPLAY=",
                      "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM="},
                     folder_ + "/kwin.log", folder_ + "/kwin.out")) {
        return;
    }
    // The order matters: environment(), which the input tool is started with, holds empty
    // addresses until learnSession() has filled them.
    ready_ = learnSession() && startFakeInput();
}

KwinSession::~KwinSession() {
    fakeInput_.signal(SIGTERM);
    fakeInput_.waitExit(3000);
    if (kwin_.running()) {
        // The negative pid signals the whole group; SIGKILL follows if KWin has not ended after 5
        // s.
        kill(-kwin_.pid(), SIGTERM);
        if (!kwin_.waitExit(5000)) {
            kill(-kwin_.pid(), SIGKILL);
            kwin_.waitExit(5000);
        }
    }
}

// Polls until the script's file holds the needed values. The wait also stops when KWin has ended,
// so a failed start does not use up the full time; the last running() tells the two outcomes
// apart. DISPLAY is required only with Xwayland.
bool KwinSession::learnSession() {
    return eventually(
               [this] {
                   const std::string said = readWholeFile(home_ + "/session.env");
                   busAddress_ = valueIn(said, "DBUS_SESSION_BUS_ADDRESS");
                   xDisplay_ = valueIn(said, "DISPLAY");
                   waylandDisplay_ = valueIn(said, "WAYLAND_DISPLAY");
                   return !kwin_.running() || (!busAddress_.empty() && !waylandDisplay_.empty() &&
                                               (!options_.xwayland || !xDisplay_.empty()));
               },
               kStartMilliseconds) &&
           kwin_.running();
}

// The device is made now, before any program under test starts, and takes commands through a
// FIFO from then on.
bool KwinSession::startFakeInput() {
    std::error_code ignored;
    fs::create_directories(folder_ + "/input", ignored);
    const std::string fifo = inputFifo();
    // mkfifo() also fails when the path already exists.
    if (mkfifo(fifo.c_str(), 0600) != 0 || !giveToDaemonUser(folder_ + "/input")) {
        return false;
    }
    if (!fakeInput_.start(asDaemonUser({KESTROVA_TEST_FAKE_INPUT, fifo}), environment(),
                          folder_ + "/fake-input.err", folder_ + "/fake-input.out")) {
        return false;
    }
    // Stops on "ready" or on the tool's end, and counts as success only if the tool still runs.
    return eventually(
               [&] {
                   return readWholeFile(folder_ + "/fake-input.out").find("ready") !=
                              std::string::npos ||
                          !fakeInput_.running();
               },
               kStartMilliseconds) &&
           fakeInput_.running();
}

// Returns true once the tool has answered as many commands as were written: the third command
// waits for three "done" lines. A command that timed out stays counted, so the next one waits for
// its answer too.
bool KwinSession::sendInput(const std::string& command) {
    // Non-blocking: a tool that has ended must not hang the test.
    const int fd = open(inputFifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With O_NONBLOCK, opening a FIFO for writing fails at once when no process has it open for
    // reading.
    if (fd < 0) {
        return false;
    }
    const std::string line = command + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    if (!written) {
        return false;
    }
    const int expected = ++inputCommands_;
    return eventually(
        [&] { return answered(readWholeFile(folder_ + "/fake-input.out")) >= expected; },
        kInputMilliseconds);
}

std::string KwinSession::inputFifo() const {
    return folder_ + "/input/commands";
}

bool KwinSession::pressKey(unsigned code) {
    return sendInput("key " + std::to_string(code));
}

bool KwinSession::click(unsigned button) {
    return sendInput("button " + std::to_string(button));
}

bool KwinSession::moveBy(int dx, int dy) {
    return sendInput("move " + std::to_string(dx) + " " + std::to_string(dy));
}

// The empty XAUTHORITY and XSCREENSAVER_WINDOW keep values from the test's own environment away
// from the clients.
std::vector<std::string> KwinSession::environment(const std::vector<std::string>& overrides) const {
    return withOverrides({"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + runtimeDir_,
                          "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "HOME=" + home_,
                          "XDG_CONFIG_HOME=" + home_ + "/config", "DISPLAY=" + xDisplay_,
                          "XAUTHORITY=", "XSCREENSAVER_WINDOW="},
                         overrides);
}

Capture KwinSession::capture() {
    // A new number for each attempt, failed ones included, so an older picture is never read as
    // the current one.
    const std::string path = home_ + "/capture-" + std::to_string(++captures_) + ".png";
    return run({KESTROVA_TEST_KWIN_SCREENSHOT, path}) == 0 ? readPng(path) : Capture{};
}

std::string KwinSession::kwinLog() const {
    return readWholeFile(folder_ + "/kwin.log") + readWholeFile(folder_ + "/kwin.out");
}

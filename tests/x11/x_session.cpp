/*
 * Gives a test its own Xvfb server and temporary folder, and runs programs against them. The
 * XSession constructor makes the folder, starts the server, learns its display number through a
 * pipe and connects; environment() then points each started program at that display and folder.
 * Programs run as ChildProcess objects, whose exit is polled for through eventually() and
 * remembered once collected. Window contents come back through readWindowPixels(), on which
 * litPixels() builds. The destructor undoes the set-up in reverse: connection, server, folder.
 */
#include "tests/x11/x_session.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The result points into the given strings, so they must outlive it and stay unchanged. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// This process's environment with the given NAME=VALUE pairs put in place.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an override "DISPLAY=:5" replaces "DISPLAY=:0" but leaves
        // "DISPLAY_X=1" alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& o : overrides) {
            replaced = replaced || o.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            merged.push_back(entry);
        }
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// Takes both lists by value because posix_spawnp wants pointers to writable text; the copies live
// until it has returned. Gives -1 when the program cannot be started.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            posix_spawn_file_actions_t* actions) {
    std::vector<char*> args = pointers(argv);
    std::vector<char*> env = pointers(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()) != 0) {
        return -1;
    }
    return pid;
}

// Xlib's default handler ends the process on a protocol error. With this one, a request on a
// vanished window merely fails, and the callers check the results they get.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// The condition is tested before the clock, so it runs at least once even with 0 milliseconds,
// which running() relies on. A slow condition can overrun the limit, as it is not interrupted.
bool eventually(const std::function<bool()>& condition, int milliseconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

std::string hexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Kills a child that is still running and collects it, so that a test that stops early leaves
// neither a process nor a zombie.
ChildProcess::~ChildProcess() {
    if (running()) {
        signal(SIGKILL);
        waitExit(5000);
    }
}

// An empty stdoutPath leaves the child's output where the test's own goes. The error file is
// opened for appending, so several programs started one after another can share it. Start an
// object again only after its earlier child has ended, since the process id is overwritten.
bool ChildProcess::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& stderrPath,
                         const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    pid_ = spawn(argv, mergedEnvironment(environment), &actions);
    posix_spawn_file_actions_destroy(&actions);
    status_.reset();
    return pid_ > 0;
}

// Returns the exit code, -1 for a child ended by a signal (its number goes to signal_), or nothing
// if the time runs out. A process can be collected only once, so the result is kept in status_ and
// later calls return it at once. Exit code 3 gives 3; death by SIGKILL gives -1 with signal_ 9.
std::optional<int> ChildProcess::waitExit(int milliseconds) {
    eventually(
        [this] {
            if (status_ || pid_ <= 0) {
                return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            return status_.has_value();
        },
        milliseconds);
    return status_;
}

// Asking also collects a child that has just ended, so its exit code is in status_ afterwards.
bool ChildProcess::running() {
    return pid_ > 0 && !waitExit(0).has_value();
}

void ChildProcess::signal(int number) {
    // Once the child has been collected, the system may give its process id to another process, so
    // no signal is sent then.
    if (pid_ > 0 && !status_) {
        kill(pid_, number);
    }
}

XSession::XSession(const std::string& screen, const std::vector<std::string>& serverArgs) {
    char folderTemplate[] = "/tmp/kestrova-e2e-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        return;
    }
    folder_ = folderTemplate;
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    // With -displayfd the server picks a free display number itself and writes it to the pipe when
    // it accepts connections, so sessions running side by side do not clash. -noreset keeps its
    // state when the last client leaves.
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/xvfb.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    server_ = spawn(argv, mergedEnvironment({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The server now holds the only write end, so if it dies early, read() reports the end of the
    // pipe at once instead of the loop waiting out its 10 seconds.
    close(ready[1]);
    std::string number;
    pollfd wait = {ready[0], POLLIN, 0};
    char c = 0;
    // Reads up to the newline: "57\n" gives the number 57 and the display name ":57".
    while (server_ > 0 && poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    // No number means that the server did not come up. The destructor still stops it, if it was
    // started, and removes the folder.
    if (number.empty()) {
        return;
    }
    name_ = ":" + number;
    XSetErrorHandler(ignoreXErrors); // windows the test looks at may go away meanwhile
    display_ = XOpenDisplay(name_.c_str());
    programPath(); // copied now, so that no start of the saver waits for the copy
}

XSession::~XSession() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    // The server is collected before the folder goes, because its log file lies there.
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        waitpid(server_, &status, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// Ends the server abruptly in the middle of a test. The test's own connection is closed first,
// since Xlib ends the process when it uses a broken one. Resetting both members keeps the
// destructor from closing or killing them again; the functions that use display_ must not be
// called after this.
void XSession::killServer() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (server_ > 0) {
        kill(server_, SIGKILL);
        int status = 0;
        waitpid(server_, &status, 0);
        server_ = -1;
    }
}

// In ChildProcess::start() these entries replace those of the same name that the test process
// inherited.
std::vector<std::string> XSession::environment() const {
    // No Wayland session, whatever the tests run in: kestrova /s would hand over to its host.
    return {"DISPLAY=" + name_, "XDG_CONFIG_HOME=" + folder_ + "/config",
            "XDG_RUNTIME_DIR=" + folder_, "XSCREENSAVER_WINDOW=", "WAYLAND_DISPLAY="};
}

std::string XSession::programFolder() const {
    return folder_ + "/program";
}

// A copy of its own in the session's folder, so that what it writes beside itself (screenshots)
// stays out of the build.
std::string XSession::programPath() const {
    const std::string copy = programFolder() + "/kestrova";
    std::error_code ignored;
    // Only the first call copies; later ones find the file. Copy errors are not reported here, so
    // a missing kestrova shows when startSaver() tries to run it.
    if (!std::filesystem::exists(copy, ignored)) {
        std::filesystem::create_directories(programFolder(), ignored);
        std::filesystem::copy_file(KESTROVA_PROGRAM, copy, ignored);
        // The settings sheet, which kestrova runs from its own folder.
        const std::filesystem::path sheet =
            std::filesystem::path(KESTROVA_PROGRAM).parent_path() / "kestrova-settings";
        std::filesystem::copy_file(sheet, programFolder() + "/kestrova-settings", ignored);
        // The idle watcher, which kestrova --idle and the sheet start from there too.
        std::filesystem::copy_file(sheet.parent_path() / "kestrova-idle",
                                   programFolder() + "/kestrova-idle", ignored);
    }
    return copy;
}

// Replaces by name before the list reaches mergedEnvironment(), which adds all its overrides
// without comparing them with each other. Otherwise a base "WAYLAND_DISPLAY=" and an override
// "WAYLAND_DISPLAY=wayland-0" would both reach the child.
std::vector<std::string> withOverrides(const std::vector<std::string>& base,
                                       const std::vector<std::string>& overrides) {
    std::vector<std::string> env = overrides;
    for (const std::string& entry : base) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : overrides) {
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    return env;
}

std::vector<std::string> XSession::environment(const std::vector<std::string>& overrides) const {
    return withOverrides(environment(), overrides);
}

bool XSession::startSaver(ChildProcess& saver, const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> argv = {programPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return saver.start(argv, environment(extraEnvironment), folder_ + "/kestrova.err");
}

// Holds the messages of every start in this session so far, and is empty if there is no file yet.
std::string XSession::saverErrors() const {
    std::ifstream in(folder_ + "/kestrova.err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string XSession::settingsFile() const {
    std::ifstream in(folder_ + "/config/Tavrenith/Kestrova.reg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file, so values from an earlier call are gone. The lines are written as
// given, and the caller supplies the line breaks between them.
void XSession::writeSettings(const std::string& valueLines) const {
    std::filesystem::create_directories(folder_ + "/config/Tavrenith");
    std::ofstream(folder_ + "/config/Tavrenith/Kestrova.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
        << valueLines;
}

// -1 stands for a tool that could not start, was ended by a signal or took longer than 10 seconds;
// in the last case its destructor kills it on return.
int XSession::run(const std::vector<std::string>& argv) {
    ChildProcess tool;
    if (!tool.start(argv, environment(), folder_ + "/tools.err")) {
        return -1;
    }
    return tool.waitExit(10000).value_or(-1);
}

int XSession::litPixels(Window window, int x, int y, int width, int height) {
    // Read with XGetImage rather than through xwd: where a GL window is on the screen, xwd's
    // header and its pixel packing disagree, and the columns read come out scaled.
    const WindowPixels pixels = readWindowPixels(display_, window);
    // -1 keeps an unreadable window apart from one that is entirely black, which gives 0.
    if (pixels.rgb.empty()) {
        return -1;
    }
    // A negative width means the window's full size, and the given height is then ignored.
    if (width < 0) {
        width = pixels.width;
        height = pixels.height;
    }
    int lit = 0;
    // The area is cut to the window: x = -5 with width 10 counts columns 0 to 4.
    for (int row = std::max(y, 0); row < y + height && row < pixels.height; ++row) {
        for (int column = std::max(x, 0); column < x + width && column < pixels.width; ++column) {
            lit += pixels.at(column, row) != 0 ? 1 : 0;
        }
    }
    return lit;
}

// Looks only at direct children of the root, which is where top-level windows are while no window
// manager puts frames around them. The title must match exactly; None means that there is no such
// window yet.
Window XSession::topLevel(const char* title) {
    for (const Window child : children(DefaultRootWindow(display_))) {
        char* name = nullptr;
        bool matches = false;
        if (XFetchName(display_, child, &name) != 0 && name != nullptr) {
            matches = std::strcmp(name, title) == 0;
            XFree(name);
        }
        if (matches) {
            return child;
        }
    }
    return None;
}

Window XSession::makeWindow(int x, int y, int width, int height) {
    const int screen = DefaultScreen(display_);
    const Window window =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            BlackPixel(display_, screen), BlackPixel(display_, screen));
    XMapWindow(display_, window);
    // Waits until the server has handled the requests, so that programs on other connections find
    // the window from here on.
    XSync(display_, False);
    return window;
}

// Returns an empty picture when the window is gone or cannot be read, for example because it is
// not mapped. The pixels are stored row by row from the top left.
WindowPixels readWindowPixels(Display* display, Window window) {
    WindowPixels pixels;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return pixels;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
    for (int row = 0; row < pixels.height; ++row) {
        for (int column = 0; column < pixels.width; ++column) {
            // Keeps the lower 24 bits, so 0xff0000ff and 0x0000ff compare as the same blue.
            pixels.rgb.push_back(XGetPixel(image, column, row) & 0xffffff);
        }
    }
    XDestroyImage(image);
    return pixels;
}

std::vector<Window> XSession::children(Window window) {
    Window root = None;
    Window parent = None;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    XSync(display_, False);
    // The ids are copied out before Xlib's list is freed. A window that is gone or has no children
    // gives an empty result.
    if (XQueryTree(display_, window, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

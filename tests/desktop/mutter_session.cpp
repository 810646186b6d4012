#include "tests/desktop/mutter_session.h"

#include "tests/x11/xscreensaver_user.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace {

constexpr int kStartMilliseconds = 30000;

// Mutter names its X display in its log once Xwayland listens.
std::string displayNamedIn(const std::string& log) {
    std::smatch found;
    static const std::regex named("Using public X11 display (:[0-9]+)");
    return std::regex_search(log, found, named) ? found[1].str() : std::string();
}

// And the name of its Wayland socket in the runtime folder.
std::string waylandNamedIn(const std::string& log) {
    std::smatch found;
    static const std::regex named("Using Wayland display name '([^']+)'");
    return std::regex_search(log, found, named) ? found[1].str() : std::string();
}

// The X authority file mutter writes for its Xwayland into the runtime folder.
std::string authorityIn(const std::string& runtime) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, ignored)) {
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            return entry.path();
        }
    }
    return {};
}

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

MutterSession::MutterSession(int width, int height) {
    char folderTemplate[] = "/tmp/kestrova-mutter-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        return;
    }
    folder_ = folderTemplate;
    XSetErrorHandler(ignoreXErrors); // windows the test looks at may go away meanwhile
    std::filesystem::create_directories(folder_ + "/run");
    chmod((folder_ + "/run").c_str(), 0700);
    // A process group of its own, so that the bus, mutter and its Xwayland end together.
    const std::string monitor = std::to_string(width) + "x" + std::to_string(height);
    // The bus's address is written down for the test's own clients (remote desktop input).
    const std::string announceBus =
        "echo \"$DBUS_SESSION_BUS_ADDRESS\" > " + folder_ + "/bus && exec \"$0\" \"$@\"";
    if (!mutter_.start({"setsid", "dbus-run-session", "--", "sh", "-c", announceBus, "mutter",
                        "--wayland", "--headless", "--virtual-monitor", monitor},
                       {"XDG_RUNTIME_DIR=" + folder_ + "/run", "HOME=" + folder_,
                        "XDG_CONFIG_HOME=" + folder_ + "/config", "DISPLAY=", "WAYLAND_DISPLAY="},
                       folder_ + "/mutter.log", folder_ + "/mutter.out")) {
        return;
    }
    eventually(
        [&] {
            const std::string said = log();
            displayName_ = displayNamedIn(said);
            waylandName_ = waylandNamedIn(said);
            authority_ = authorityIn(folder_ + "/run");
            std::getline(std::ifstream(folder_ + "/bus"), busAddress_);
            if (displayName_.empty() || waylandName_.empty() || authority_.empty() ||
                busAddress_.empty() || !mutter_.running()) {
                return !mutter_.running();
            }
            setenv("XAUTHORITY", authority_.c_str(), 1); // read by XOpenDisplay
            display_ = XOpenDisplay(displayName_.c_str());
            return display_ != nullptr;
        },
        kStartMilliseconds);
}

MutterSession::~MutterSession() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    if (mutter_.running()) {
        kill(-mutter_.pid(), SIGTERM);
        if (!mutter_.waitExit(5000)) {
            kill(-mutter_.pid(), SIGKILL);
            mutter_.waitExit(5000);
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::vector<std::string>
MutterSession::environment(const std::vector<std::string>& overrides) const {
    return withOverrides({"DISPLAY=" + displayName_, "XAUTHORITY=" + authority_,
                          "WAYLAND_DISPLAY=" + waylandName_, "XDG_RUNTIME_DIR=" + folder_ + "/run",
                          "XDG_CONFIG_HOME=" + folder_ + "/config"},
                         overrides);
}

std::string MutterSession::log() const {
    return readWholeFile(folder_ + "/mutter.log") + readWholeFile(folder_ + "/mutter.out");
}

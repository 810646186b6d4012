/*
 * Starts a headless sway in the session's folder, finds the sockets it opens, and drives it with
 * swaymsg and grim run as the session's user. The constructor does the whole start: folders,
 * configuration, ownership, sway itself, then polling until sway answers. The names found while
 * polling feed environment, which the base class uses for each client, so clients can connect only
 * once ready() is true. Captures pass through a PNG file in the session's home into a Capture of
 * packed pixels.
 */
#include "tests/wayland/sway_session.h"

#include "tests/x11/xscreensaver_user.h"

#include <png.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string hexColour(uint32_t rgb) {
    char text[16];
    // Pads to six digits, so 0xff becomes #0000ff.
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
    return text;
}

// The first entry of `folder` whose name starts with `prefix` and does not end with `notSuffix`.
std::string entryStartingWith(const std::string& folder, const std::string& prefix,
                              const std::string& notSuffix) {
    // With an error code, a folder that cannot be read yields no entries instead of an exception,
    // and the caller's polling goes on.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        // Skips the lock file beside a socket, such as wayland-1.lock. The length is checked first
        // because the subtraction would wrap around for a shorter name.
        const bool excluded =
            name.size() >= notSuffix.size() &&
            name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0;
        if (name.rfind(prefix, 0) == 0 && !excluded) {
            return name;
        }
    }
    return {};
}

} // namespace

int Capture::count(uint32_t colour) const {
    int n = 0;
    for (const uint32_t pixel : rgb) {
        n += pixel == colour ? 1 : 0;
    }
    return n;
}

// The ranges must lie within the picture, as at() does not check them; an empty range gives 0.
int Capture::litIn(int left, int top, int right, int bottom) const {
    int lit = 0;
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            lit += at(column, row) != 0 ? 1 : 0;
        }
    }
    return lit;
}

Capture readPng(const std::string& path) {
    Capture capture;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return capture;
    }
    // Set between the two calls, this makes libpng convert whatever the file holds to three bytes
    // a pixel. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return capture;
    }
    // Size and pixels are filled in only after the whole read succeeded, so a failure returns an
    // empty capture and not a partial one.
    capture.width = static_cast<int>(image.width);
    capture.height = static_cast<int>(image.height);
    capture.rgb.reserve(bytes.size() / 3);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        // The bytes 30, 60, a0 (hexadecimal) become 0x3060a0, the form in which colours are given
        // to count().
        capture.rgb.push_back(static_cast<uint32_t>(bytes[i]) << 16 |
                              static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2]);
    }
    return capture;
}

// A step that fails returns with ready_ still false, so a test has to ask ready() first. The
// folders change hands before sway starts, because sway runs as that user and makes its sockets in
// runtimeDir_.
SwaySession::SwaySession(const SwayOptions& options)
    : CompositorUserSession("KESTROVA_KEEP_SWAY"), options_(options) {
    if (!makeFolders("kestrova-sway-")) {
        return;
    }
    const std::string config = folder_ + "/sway.config";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before sway reads it.
    std::ofstream(config) << "output HEADLESS-1 mode " << options_.width << "x" << options_.height
                          << " position 0 0\n"
                          << (options_.swaybg ? "output * bg " + hexColour(options_.background) +
                                                    " solid_color\n"
                                              : std::string())
                          << "seat seat0 fallback true\n"
                          << "xwayland " << (options_.xwayland ? "enable" : "disable") << "\n";
    if (!giveFoldersToUser()) {
        return;
    }
    // wlroots reads the WLR_ variables: outputs without hardware, drawn in software, and a start
    // allowed without input devices.
    const std::vector<std::string> environment = {"WLR_BACKENDS=headless",
                                                  "WLR_RENDERER=pixman",
                                                  "WLR_LIBINPUT_NO_DEVICES=1",
                                                  "WLR_HEADLESS_OUTPUTS=" +
                                                      std::to_string(options_.outputs),
                                                  "XDG_RUNTIME_DIR=" + runtimeDir_,
                                                  "HOME=" + home_,
                                                  "XDG_CONFIG_HOME=" + home_ + "/config",
                                                  "WAYLAND_DISPLAY=",
                                                  "DISPLAY="};
    if (!sway_.start(asDaemonUser({"sway", "-c", config}), environment, folder_ + "/sway.log")) {
        return;
    }
    // The order matters: learnXDisplay talks to sway through the socket that waitForSockets finds.
    ready_ = waitForSockets() && (!options_.xwayland || learnXDisplay());
}

SwaySession::~SwaySession() {
    if (sway_.running()) {
        sway_.signal(SIGTERM);
        // sway gets three seconds to end by itself before it is killed. The base destructor, which
        // removes the folder, runs after this one.
        if (!sway_.waitExit(3000)) {
            sway_.signal(SIGKILL);
            sway_.waitExit(3000);
        }
    }
}

bool SwaySession::waitForSockets() {
    const bool found = eventually(
        [this] {
            // Both names are looked up afresh at each poll, as sway chooses them itself and the
            // two sockets need not appear together.
            waylandDisplay_ = entryStartingWith(runtimeDir_, "wayland-", ".lock");
            const std::string ipc = entryStartingWith(runtimeDir_, "sway-ipc.", ".lock");
            // swaymsg takes a full path, whereas WAYLAND_DISPLAY stays a bare name that clients
            // look up in XDG_RUNTIME_DIR.
            swaySocket_ = ipc.empty() ? "" : runtimeDir_ + "/" + ipc;
            return !waylandDisplay_.empty() && !swaySocket_.empty();
        },
        10000);
    // The outputs are up once sway answers about them.
    return found && eventually(
                        [this] {
                            // With no outputs asked for, any successful answer will do, as there
                            // is no HEADLESS-1 to wait for.
                            std::string outputs;
                            return swaymsg({"-t", "get_outputs"}, &outputs) == 0 &&
                                   (options_.outputs == 0 ||
                                    outputs.find("HEADLESS-1") != std::string::npos);
                        },
                        10000);
}

// sway hands its Xwayland display to what it runs.
bool SwaySession::learnXDisplay() {
    const std::string file = home_ + "/x-display";
    // The command succeeds once sway has launched the shell, possibly before the shell has written
    // the file, hence the polling below.
    if (swaymsg({"exec", "echo $DISPLAY > " + file}) != 0) {
        return false;
    }
    return eventually(
        [&] {
            // The file is opened anew at each try; while it is missing or empty, xDisplay_ stays
            // empty and the wait goes on.
            std::ifstream in(file);
            std::getline(in, xDisplay_);
            return !xDisplay_.empty();
        },
        10000);
}

std::vector<std::string> SwaySession::environment(const std::vector<std::string>& overrides) const {
    std::vector<std::string> env = {"WAYLAND_DISPLAY=" + waylandDisplay_,
                                    "XDG_RUNTIME_DIR=" + runtimeDir_,
                                    "SWAYSOCK=" + swaySocket_,
                                    "HOME=" + home_,
                                    "XDG_CONFIG_HOME=" + home_ + "/config",
                                    "DISPLAY=" + xDisplay_,
                                    "XSCREENSAVER_WINDOW="};
    for (const std::string& extra : overrides) {
        // The name keeps its equals sign, so DISPLAY=:5 replaces the entry DISPLAY= and leaves
        // WAYLAND_DISPLAY= alone. Each override must contain one, since an empty name would match
        // every entry.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        for (std::string& entry : env) {
            if (entry.compare(0, name.size(), name) == 0) {
                // Entries are blanked here and erased after the loops, so the vector does not
                // shrink while it is walked. Overrides already added are matched too, so the last
                // of two with the same name wins.
                entry.clear();
            }
        }
        env.push_back(extra);
    }
    std::erase(env, std::string());
    return env;
}

int SwaySession::swaymsg(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> argv = {"swaymsg", "-s", swaySocket_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string answer; // sway's answer stays out of the test's output when nobody wants it
    return run(argv, output != nullptr ? output : &answer);
}

Capture SwaySession::capture(const std::string& output) {
    static int captures = 0;
    // The counter is shared by all sessions of the process, so a new capture does not overwrite an
    // earlier one. The file lies in the home because grim runs as the session's user and must be
    // able to write there.
    const std::string path = home_ + "/capture-" + std::to_string(++captures) + ".png";
    std::vector<std::string> argv = {"grim"};
    if (!output.empty()) {
        argv.insert(argv.end(), {"-o", output});
    }
    argv.push_back(path);
    return run(argv) == 0 ? readPng(path) : Capture{};
}

void SwaySession::killCompositor() {
    sway_.signal(SIGKILL);
    // Waits for the end, so that the caller normally finds sway gone on return.
    sway_.waitExit(3000);
}

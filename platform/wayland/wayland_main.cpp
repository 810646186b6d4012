// kestrova-wayland: the screen saver as a layer-shell client of a Wayland compositor, or the scene
// as a live wallpaper. kestrova runs it in its own place on a Wayland session; where the
// compositor has no layer shell (GNOME) it hands back to kestrova's X11 host through Xwayland.
#include "platform/platform.h"
#include "platform/posix/allocator_tuning.h"
#include "platform/posix/host_programs.h"
#include "platform/posix/settings_store_read_only.h"
#include "platform/posix/software_renderer.h"
#include "platform/posix/stop_signals.h"
#include "platform/wayland/driven_frames.h"
#include "platform/wayland/egl_window.h"
#include "platform/wayland/output_surfaces.h"
#include "platform/wayland/scene_framebuffer.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_saver_loop.h"
#include "saver/host/command_line.h"
#include "saver/host/diagnostics.h"
#include "saver/host/host_events.h"
#include "saver/host/run_switches.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kUsage[] =
    "Usage: kestrova-wayland [/s | --wallpaper] [SWITCHES]\n"
    "Kestrova on a Wayland compositor with layer shell (sway, KDE); kestrova /s starts it on a\n"
    "Wayland session.\n"
    "\n"
    "  /s                full screen on every output until a key, a click or a move of the mouse\n"
    "  --wallpaper       the scene as the desktop's background until ended by SIGTERM\n"
    "  --wayland         stay on Wayland even where the compositor has no layer shell\n"
    "  --x11             hand over to kestrova's X11 host\n"
    "  --text-overlays, --no-text-overlays, --fast-codec, --no-fast-codec, --text-scale N\n"
    "                    as for kestrova, for this run only\n"
    "  -h, --help        this text\n";

constexpr int kRefusedStatus = 255; // as kestrova's

constexpr char kRunningSaverLock[] = "Tavrenith Kestrova Wayland Saver";

// The settings load, and write back what they read, before main: the usage text and a refused
// command line leave the settings files as they are (the C library gives this constructor the
// command line).
__attribute__((constructor(101))) void leaveSettingsAloneUnlessRun(int argc, char** argv, char**) {
    if (argc < 1 || argv == nullptr) {
        return;
    }
    std::vector<const char*> args = withoutRunSwitches(argc - 1, argv + 1);
    const HostSwitches host = takeHostSwitches(args);
    const SaverMode mode =
        host.wallpaper
            ? SaverMode::FullScreen
            : parseSaverCommand(static_cast<int>(args.size()), args.data(), nullptr).mode;
    if (asksForUsage(args) || hostSwitchesClash(host) || mode == SaverMode::Password ||
        mode == SaverMode::Invalid) {
        leaveSettingsFilesAlone();
    }
}

int handBackToX11(char** argv) {
    return runBesideProgram("kestrova", "the X11 host", argv, "--x11");
}

// The scene is drawn offscreen at the virtual screen's size; the outputs' windows come with the
// first frames.
void createWaylandGlWindow() {
    createEglContext(wayland.display);
    checkApi(sizeSceneFramebuffer(screenInfo.clientWidth, screenInfo.clientHeight),
             "wl_compositor_create_surface");
    drawIntoSceneFramebuffer();
    hostGlWindowCreated(!currentContextIsSoftware());
    hostGlWindowSized(screenInfo.clientWidth, screenInfo.clientHeight);
}

void tearDown() {
    // Scene objects and font lists need their context; without one the GL start-up never ran.
    if (eglContextCurrent()) {
        hostGlWindowDestroying();
        deleteSceneFramebuffer();
    }
    destroyOutputSurfaces();
    releaseEglContext();
    hostGlContextReleased();
    releaseSeat();
    wl_display_flush(wayland.display);
    disconnectFromCompositor();
}

// Until the compositor has configured the outputs' surfaces, however long no output is there
// (or a stop signal came).
bool waitForOutputs() {
    while (!outputsConfigured()) {
        if (stopSignalArrived()) {
            return false;
        }
        waitForWaylandEvents();
    }
    return !stopSignalArrived();
}

int runSaver(const HostSwitches& host, char** argv) {
    installStopSignals();
    GlobalWatcher watcher;
    watcher.seatFound = host.wallpaper ? nullptr : watchSeat;
    watcher.outputAdded = outputAnnounced;
    watcher.outputRemoved = outputWithdrawn;
    const char* displayName = std::getenv("WAYLAND_DISPLAY");
    switch (connectToCompositor(watcher, !host.wallpaper)) {
    case Connection::NoCompositor:
        std::fprintf(stderr, "kestrova: cannot connect to the Wayland compositor \"%s\"\n",
                     displayName != nullptr ? displayName : "");
        return 1;
    case Connection::NoLayerShell:
        disconnectFromCompositor();
        if (!host.wallpaper && !host.wayland && xDisplayNamed()) {
            return handBackToX11(argv);
        }
        std::fprintf(stderr, "kestrova: the Wayland compositor offers no layer shell%s\n",
                     host.wallpaper ? "; a wallpaper needs one"
                                    : ", and no X display is named to run on instead");
        return 1;
    case Connection::Made:
        break;
    }
    // A second full-screen saver while one runs (an idle tool's timeout again) leaves it be.
    if (!host.wallpaper && !platformTakeInstanceLock(kRunningSaverLock)) {
        disconnectFromCompositor();
        return 0;
    }
    startOutputSurfaces(host.wallpaper ? SurfaceLayer::Background : SurfaceLayer::Overlay);
    if (!waitForOutputs()) {
        tearDown();
        endByStopSignal();
        return 0;
    }
    startDrivenFrames();

    SaverWindowSetUp setUp;
    setUp.closesOnInput = !host.wallpaper;
    // Monitor power belongs to the compositor and its idle tool.
    setUp.leavesMonitorPowerAlone = true;
    setUp.readDisplay = readWaylandDisplay;
    setUp.createGlWindow = createWaylandGlWindow;
    if (hostSaverWindowCreated(setUp)) {
        runWaylandSaverLoop();
    }
    tearDown();
    endByStopSignal();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocatorForFrames();
    std::vector<const char*> args = applyRunSwitches(argc - 1, argv + 1);
    if (asksForUsage(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const HostSwitches host = takeHostSwitches(args);
    if (hostSwitchesClash(host)) {
        std::fputs(kHostSwitchesClash, stderr);
        return kRefusedStatus;
    }
    if (host.x11) {
        return handBackToX11(argv);
    }
    if (!host.wallpaper) {
        // The other modes (the sheet, the preview, the hack modes) are the X11 host's.
        const SaverCommand command =
            parseSaverCommand(static_cast<int>(args.size()), args.data(), nullptr);
        if (command.mode != SaverMode::FullScreen) {
            return handBackToX11(argv);
        }
    }
    return runSaver(host, argv);
}

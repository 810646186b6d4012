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
#include "platform/wayland/seat_input.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_saver_loop.h"
#include "saver/host/command_line.h"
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

constexpr char kRunningSaverLock[] = "Tavrenith Kestrova Wayland Saver";

// The settings load, and write back what they read, before main: the usage text leaves the
// settings files as they are (the C library gives this constructor the command line).
__attribute__((constructor(101))) void leaveSettingsAloneForUsage(int argc, char** argv, char**) {
    if (argc >= 1 && argv != nullptr && asksForUsage(withoutRunSwitches(argc - 1, argv + 1))) {
        leaveSettingsFilesAlone();
    }
}

int handBackToX11(char** argv) {
    return runBesideProgram("kestrova", "the X11 host", argv, "--x11");
}

void readWaylandDisplay() {
    const SceneSurface scene = sceneSurface();
    screenInfo.clientWidth = screenInfo.screenWidth = scene.width;
    screenInfo.clientHeight = screenInfo.screenHeight = scene.height;
    screenInfo.colourBits = 24;
    // The surface is drawn at the output's logical size; a scaled output scales it up as a whole.
    screenInfo.textScale = textScaleSwitch > 0 ? textScaleSwitch : 1;
}

void createWaylandGlWindow() {
    const SceneSurface scene = sceneSurface();
    createEglContext(wayland.display);
    drawInto(scene.surface, scene.width, scene.height);
    hostGlWindowCreated(!currentContextIsSoftware());
    hostGlWindowSized(scene.width, scene.height);
}

void tearDown() {
    // Scene objects and font lists need their context; without one the GL start-up never ran.
    if (eglContextCurrent()) {
        hostGlWindowDestroying();
    }
    releaseEglContext();
    hostGlContextReleased();
    releaseSeat();
    destroyOutputSurfaces();
    wl_display_flush(wayland.display);
    disconnectFromCompositor();
}

// Until the compositor has given the scene's surface its size (or a stop signal came).
bool waitForSceneSurface() {
    while (sceneSurface().surface == nullptr) {
        if (wl_display_dispatch(wayland.display) < 0) {
            compositorLost();
        }
        if (stopSignalArrived()) {
            return false;
        }
    }
    return true;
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
    startOutputSurfaces(host.wallpaper ? SurfaceLayer::Background : SurfaceLayer::Overlay,
                        sceneSurfaceGoing);
    if (!waitForSceneSurface()) {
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

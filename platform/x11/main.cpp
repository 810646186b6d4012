// kestrova: the screen saver on X11. The command line picks the mode; the portable host runs the
// start-up, the frames and the teardown, and this file connects them to the X server.
#include "platform/platform.h"
#include "platform/posix/allocator_tuning.h"
#include "platform/posix/host_programs.h"
#include "platform/posix/settings_store_read_only.h"
#include "platform/posix/stop_signals.h"
#include "platform/x11/gl_window.h"
#include "platform/x11/idle_switch_command.h"
#include "platform/x11/message_dialog.h"
#include "platform/x11/saver_loop.h"
#include "platform/x11/saver_target.h"
#include "platform/x11/saver_teardown.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/xscreensaver_list_command.h"
#include "saver/host/command_line.h"
#include "saver/host/diagnostics.h"
#include "saver/host/host_events.h"
#include "saver/host/run_switches.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kRefusedStatus = 255; // the screen saver library's -1

constexpr char kUsage[] =
    "Usage: kestrova [MODE] [SWITCHES]\n"
    "A space screen saver: the live feed of a space probe.\n"
    "\n"
    "Modes:\n"
    "  (none), /c        the settings sheet\n"
    "  /c:ID             the settings sheet in front of window ID\n"
    "  /s                full screen until a key, a click or a move of the mouse\n"
    "  /p ID             the small preview inside window ID\n"
    "  --root            as an XScreenSaver hack, in $XSCREENSAVER_WINDOW or the root window\n"
    "  --window-id ID    as an XScreenSaver hack, in window ID (decimal or 0x...)\n"
    "\n"
    "Switches for this run only (the stored settings stay as they are):\n"
    "  --text-overlays, --no-text-overlays\n"
    "  --monitor-power-saving, --no-monitor-power-saving\n"
    "  --fast-codec, --no-fast-codec\n"
    "  --text-scale N    text N (1 to 4) times larger; else as the desktop's Xft.dpi asks\n"
    "  -h, --help        this text\n"
    "\n"
    "Window system (on a Wayland session /s runs kestrova-wayland, the Wayland host; where the\n"
    "compositor has no layer shell, that hands back to this X11 host through Xwayland):\n"
    "  --wayland         /s on Wayland, whatever the session\n"
    "  --x11             /s on X11, also on a Wayland session\n"
    "  --wallpaper       on Wayland, the scene as the desktop's background until ended by\n"
    "                    SIGTERM; input goes on to the desktop\n"
    "\n"
    "XScreenSaver's list of hacks in ~/.xscreensaver:\n"
    "  --xscreensaver-add     puts Kestrova into it\n"
    "  --xscreensaver-remove  takes Kestrova out of it\n"
    "\n"
    "Starting by itself where no screen saver daemon starts it (GNOME, KDE Plasma, sway, X11):\n"
    "  --idle MINUTES    after MINUTES (1 to 120) of inactivity, from now on and in each session\n"
    "  --idle off        no longer\n";

SaverMode requestedMode(const std::vector<const char*>& args) {
    return parseSaverCommand(static_cast<int>(args.size()), args.data(),
                             std::getenv("XSCREENSAVER_WINDOW"))
        .mode;
}

// The settings load, and write back what they read, before main. Only the saver and its sheet
// keep that write-back; the usage text, a refused command line and the list commands leave the
// settings files as they are. So this runs first (the C library gives it the command line).
__attribute__((constructor(101))) void leaveSettingsAloneUnlessRun(int argc, char** argv, char**) {
    if (argc < 1 || argv == nullptr || isXScreenSaverListSwitch(argc, argv) ||
        isIdleSwitch(argc, argv)) {
        leaveSettingsFilesAlone();
        return;
    }
    std::vector<const char*> args = withoutRunSwitches(argc - 1, argv + 1);
    const HostSwitches host = takeHostSwitches(args);
    const SaverMode mode = host.wallpaper ? SaverMode::FullScreen : requestedMode(args);
    if (asksForUsage(args) || mode == SaverMode::Password || mode == SaverMode::Invalid) {
        leaveSettingsFilesAlone();
    }
}

void pointerPosition(int& x, int& y) {
    Window rootReturn = None;
    Window child = None;
    int windowX = 0;
    int windowY = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(x11Display, saverTarget.root, &rootReturn, &child, &x, &y, &windowX,
                       &windowY, &buttons)) {
        x = y = 0;
    }
}

// The sheet is the program kestrova-settings beside this one, run in this process's place with the
// same command line less the host switches, which it does not know.
int runSettingsSheet(char** argv) {
    return runBesideProgram("kestrova-settings", "the settings sheet", argv, nullptr,
                            HostSwitchesPassed::No);
}

// Whether the Wayland host runs this command: the wallpaper, and full screen on a Wayland
// session. The hack modes, the preview and the sheet live in X11 and GTK windows.
bool forWaylandHost(const HostSwitches& host, const SaverCommand& command) {
    if (host.wallpaper) {
        return true;
    }
    if (command.mode != SaverMode::FullScreen || host.x11) {
        return false;
    }
    return host.wayland || onWaylandSession();
}

int runSaver(const SaverCommand& command) {
    installStopSignals();
    installX11ErrorHandlers();
    // A hack started by XScreenSaver (or its settings' preview) has nobody to dismiss a dialog.
    allowMessageWindows(command.mode != SaverMode::XScreenSaver &&
                        command.mode != SaverMode::Embedded);
    x11Display = XOpenDisplay(nullptr);
    checkApi(x11Display, "XOpenDisplay");

    if (!findSaverTarget(command)) {
        if (command.window == 0) {
            std::fprintf(stderr, "kestrova: the window id is missing or not a number\n");
        } else {
            std::fprintf(stderr, "kestrova: no window has the id 0x%llx\n",
                         static_cast<unsigned long long>(command.window));
        }
        return kRefusedStatus;
    }
    const bool fullScreen = command.mode == SaverMode::FullScreen;
    if (fullScreen && raiseRunningSaver()) {
        XCloseDisplay(x11Display);
        return 0;
    }
    screenInfo.isPreview = command.mode == SaverMode::Preview;

    SaverWindowSetUp setUp;
    setUp.closesOnInput = fullScreen;
    // In the modes XScreenSaver starts, its daemon owns monitor power (its own DPMS settings).
    setUp.leavesMonitorPowerAlone =
        command.mode == SaverMode::XScreenSaver || command.mode == SaverMode::Embedded;
    pointerPosition(setUp.pointerX, setUp.pointerY);
    setUp.readDisplay = readSaverDisplay;
    setUp.createGlWindow = createSaverGlWindow;
    if (!hostSaverWindowCreated(setUp)) {
        XCloseDisplay(x11Display);
        return 0;
    }

    runSaverLoop();

    tearDownSaver();
    endByStopSignal();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocatorForFrames();
    if (const std::optional<int> status = runXScreenSaverListSwitch(argc, argv)) {
        return *status;
    }
    if (const std::optional<int> status = runIdleSwitch(argc, argv)) {
        return *status;
    }
    std::vector<const char*> args = applyRunSwitches(argc - 1, argv + 1);
    if (asksForUsage(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const HostSwitches host = takeHostSwitches(args);
    const SaverCommand command = host.wallpaper
                                     ? SaverCommand{SaverMode::FullScreen}
                                     : parseSaverCommand(static_cast<int>(args.size()), args.data(),
                                                         std::getenv("XSCREENSAVER_WINDOW"));
    if (forWaylandHost(host, command)) {
        const int status = runBesideProgram("kestrova-wayland", "the Wayland host", argv);
        // Without the Wayland host this one does what it can: full screen on the X display.
        if (host.wallpaper || host.wayland || !xDisplayNamed()) {
            return status;
        }
    }
    switch (command.mode) {
    case SaverMode::Configure:
        return runSettingsSheet(argv);
    case SaverMode::Password:
    case SaverMode::Invalid:
        return kRefusedStatus;
    default:
        return runSaver(command);
    }
}

#include "platform/x11/message_dialog.h"

#include "platform/platform.h"
#include "platform/x11/saver_teardown.h"
#include "platform/x11/stop_signals.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool windowsAllowed = true;

enum class MessageScreen {
    Unreachable, // no display to be reached: standard error is all there is
    Gtk,         // GTK draws only on true-colour displays of 15 bits or more
    Xmessage,    // anything else
};

MessageScreen messageScreen() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return MessageScreen::Unreachable;
    }
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const int visualClass = visual->c_class;
    XCloseDisplay(display);
    return depth >= 15 && (visualClass == TrueColor || visualClass == DirectColor)
               ? MessageScreen::Gtk
               : MessageScreen::Xmessage;
}

struct StopWatch {
    void* dialog;
    void (*respond)(void*, int);
    bool fired;
};

constexpr int kReadable = 1; // G_IO_IN

int onStop(int, int, void* data) {
    auto* stopWatch = static_cast<StopWatch*>(data);
    constexpr int kResponseNone = -1;
    stopWatch->fired = true;
    stopWatch->respond(stopWatch->dialog, kResponseNone);
    return 0; // the watch is done
}

// GTK is loaded only here, so that the saver itself starts without it.
bool showGtkDialog(const char* caption, const char* text, MessageIcon icon) {
    void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (gtk == nullptr) {
        return false;
    }
    using Init = int (*)(int*, char***);
    using NewDialog = void* (*)(void*, int, int, int, const char*, ...);
    using SetTitle = void (*)(void*, const char*);
    using SetFlag = void (*)(void*, int);
    using Run = int (*)(void*);
    using Destroy = void (*)(void*);
    using Pending = int (*)();
    using Iterate = int (*)();
    using Respond = void (*)(void*, int);
    using WatchDescriptor = unsigned (*)(int, int, int (*)(int, int, void*), void*);
    using RemoveSource = int (*)(unsigned);
    auto init = reinterpret_cast<Init>(dlsym(gtk, "gtk_init_check"));
    auto newDialog = reinterpret_cast<NewDialog>(dlsym(gtk, "gtk_message_dialog_new"));
    auto setTitle = reinterpret_cast<SetTitle>(dlsym(gtk, "gtk_window_set_title"));
    auto keepAbove = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_keep_above"));
    auto setPosition = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_position"));
    auto run = reinterpret_cast<Run>(dlsym(gtk, "gtk_dialog_run"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(gtk, "gtk_widget_destroy"));
    auto pending = reinterpret_cast<Pending>(dlsym(gtk, "gtk_events_pending"));
    auto iterate = reinterpret_cast<Iterate>(dlsym(gtk, "gtk_main_iteration"));
    auto respond = reinterpret_cast<Respond>(dlsym(gtk, "gtk_dialog_response"));
    // GLib's, found through GTK's own dependencies.
    auto watch = reinterpret_cast<WatchDescriptor>(dlsym(gtk, "g_unix_fd_add"));
    auto removeSource = reinterpret_cast<RemoveSource>(dlsym(gtk, "g_source_remove"));
    if (!init || !newDialog || !setTitle || !keepAbove || !setPosition || !run || !destroy ||
        !pending || !iterate || !respond || !watch || !removeSource) {
        return false;
    }
    setenv("NO_AT_BRIDGE", "1", 0); // no wait for an accessibility bus that may not be there
    if (!init(nullptr, nullptr)) {
        return false;
    }
    constexpr int kWarning = 1;
    constexpr int kError = 3;
    constexpr int kButtonsOk = 1;
    constexpr int kCentred = 1;
    void* dialog = newDialog(nullptr, 0, icon == MessageIcon::Stop ? kError : kWarning, kButtonsOk,
                             "%s", text);
    setTitle(dialog, caption);
    keepAbove(dialog, 1);
    setPosition(dialog, kCentred);
    // A stop signal answers the dialog as its OK button would.
    StopWatch stopWatch{dialog, respond, false};
    const unsigned source = stopSignalDescriptor() >= 0
                                ? watch(stopSignalDescriptor(), kReadable, onStop, &stopWatch)
                                : 0;
    run(dialog);
    if (source != 0 && !stopWatch.fired) {
        removeSource(source);
    }
    destroy(dialog);
    while (pending()) {
        iterate();
    }
    return true;
}

// Waits until the message program ends, or until a stop signal arrives, which ends the program
// (its window with it). True when the user closed it with OK.
bool waitForMessageProgram(pid_t child) {
    // A process descriptor, readable once the child has ended (glibc's wrapper lacks C linkage).
    const int childEnded = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd watched[2] = {{childEnded, POLLIN, 0}, {stopSignalDescriptor(), POLLIN, 0}};
    constexpr int kRecheckMilliseconds = 100; // only where the kernel has no process descriptors
    int status = 0;
    for (;;) {
        if (stopSignalArrived()) {
            kill(child, SIGTERM);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        poll(watched, 2, childEnded >= 0 ? -1 : kRecheckMilliseconds);
    }
    if (childEnded >= 0) {
        close(childEnded);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool showXmessage(const char* caption, const char* text) {
    const char* argv[] = {"xmessage", "-center",  "-title", caption, "-buttons",
                          "OK:0",     "-default", "OK",     text,    nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xmessage", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0) {
        return false;
    }
    return waitForMessageProgram(child);
}

void showMessageWindow(const char* caption, const char* text, MessageIcon icon) {
    const char* display = std::getenv("DISPLAY");
    if (!windowsAllowed || display == nullptr || *display == '\0' || stopSignalArrived()) {
        return;
    }
    const MessageScreen screen = messageScreen();
    if (screen == MessageScreen::Unreachable ||
        (screen == MessageScreen::Gtk && showGtkDialog(caption, text, icon))) {
        return;
    }
    showXmessage(caption, text);
}

} // namespace

void allowMessageWindows(bool allowed) {
    windowsAllowed = allowed;
}

void platformShowMessage(const char* caption, const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    showMessageWindow(caption, text, icon);
    // The system stops a saver at once, also while a message waits for its OK.
    if (stopSignalArrived()) {
        endSaverByStopSignal();
    }
}

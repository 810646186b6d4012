/*
 * Writes each message to standard error and then, if windows are allowed and DISPLAY is set, shows
 * it in a window chosen by the default screen's visual. The GTK dialog falls back to xmessage when
 * GTK cannot be loaded or started. Either window can be closed by the user or by a stop signal,
 * and platformShowMessage checks for that signal before and after showing one. The flag set by
 * allowMessageWindows is read at each message, so it must be set before the first message it
 * should govern.
 */
#include "platform/x11/message_dialog.h"

#include "platform/platform.h"
#include "platform/posix/stop_signals.h"
#include "platform/x11/saver_teardown.h"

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

// True from the start, so a message shown before allowMessageWindows is called may open a window.
bool windowsAllowed = true;

// A stop signal closes a message that waits for the user, so that the process can end by it.
using DialogResponse = void (*)(void*, int);
// Filled in by showGtkDialog before it adds the watch, because the callback receives only the
// dialog as its data.
DialogResponse dialogResponse = nullptr;

// Called by GLib from inside gtk_dialog_run; the response makes that call return as if the user
// had answered.
int closeOnStopSignal(int, int, void* dialog) {
    constexpr int kResponseNone = -1;
    dialogResponse(dialog, kResponseNone);
    // Zero makes GLib remove the source itself.
    return 0; // the watch is done
}

enum class MessageScreen {
    Unreachable, // no display to be reached: standard error is all there is
    Gtk,         // GTK draws only on true-colour displays of 15 bits or more
    Xmessage,    // anything else
};

MessageScreen messageScreen() {
    // A connection of its own, so the check does not depend on x11Display being open.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return MessageScreen::Unreachable;
    }
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // Read before XCloseDisplay, which frees the visual along with the display.
    const int visualClass = visual->c_class;
    XCloseDisplay(display);
    // 24 bits with TrueColor gives Gtk; 8 bits with PseudoColor gives Xmessage.
    return depth >= 15 && (visualClass == TrueColor || visualClass == DirectColor)
               ? MessageScreen::Gtk
               : MessageScreen::Xmessage;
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
    using WatchFd = unsigned (*)(int, int, int (*)(int, int, void*), void*);
    using RemoveWatch = int (*)(unsigned);
    auto init = reinterpret_cast<Init>(dlsym(gtk, "gtk_init_check"));
    auto newDialog = reinterpret_cast<NewDialog>(dlsym(gtk, "gtk_message_dialog_new"));
    auto setTitle = reinterpret_cast<SetTitle>(dlsym(gtk, "gtk_window_set_title"));
    auto keepAbove = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_keep_above"));
    auto setPosition = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_position"));
    auto run = reinterpret_cast<Run>(dlsym(gtk, "gtk_dialog_run"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(gtk, "gtk_widget_destroy"));
    auto pending = reinterpret_cast<Pending>(dlsym(gtk, "gtk_events_pending"));
    auto iterate = reinterpret_cast<Iterate>(dlsym(gtk, "gtk_main_iteration"));
    dialogResponse = reinterpret_cast<DialogResponse>(dlsym(gtk, "gtk_dialog_response"));
    auto watchFd = reinterpret_cast<WatchFd>(dlsym(gtk, "g_unix_fd_add"));
    auto removeWatch = reinterpret_cast<RemoveWatch>(dlsym(gtk, "g_source_remove"));
    // Every symbol is checked before the first is called, so a library that lacks one leads to
    // xmessage and not to a call through null.
    if (!init || !newDialog || !setTitle || !keepAbove || !setPosition || !run || !destroy ||
        !pending || !iterate || !dialogResponse || !watchFd || !removeWatch) {
        return false;
    }
    // The last argument 0 keeps a value that the environment already has. It must be set before
    // GTK starts.
    setenv("NO_AT_BRIDGE", "1", 0); // no wait for an accessibility bus that may not be there
    // Unlike gtk_init, this returns false when GTK cannot start and does not end the process, so
    // xmessage can still be tried.
    if (!init(nullptr, nullptr)) {
        return false;
    }
    constexpr int kWarning = 1;
    constexpr int kError = 3;
    constexpr int kButtonsOk = 1;
    constexpr int kCentred = 1;
    // The text goes through "%s" because the parameter is a printf format: a percent sign in the
    // message is shown as it is.
    void* dialog = newDialog(nullptr, 0, icon == MessageIcon::Stop ? kError : kWarning, kButtonsOk,
                             "%s", text);
    setTitle(dialog, caption);
    keepAbove(dialog, 1);
    setPosition(dialog, kCentred);
    constexpr int kReadable = 1; // G_IO_IN
    const int stopSignals = stopSignalDescriptor();
    // GLib's source ids are above 0, so 0 stands for no watch.
    const unsigned watch =
        stopSignals >= 0 ? watchFd(stopSignals, kReadable, closeOnStopSignal, dialog) : 0;
    run(dialog);
    // After closeOnStopSignal has run the source is already gone, and removing it again would make
    // GLib log a critical message.
    if (watch != 0 && !stopSignalArrived()) {
        removeWatch(watch);
    }
    destroy(dialog);
    // No main loop runs after gtk_dialog_run, so the events left over are handled here to take the
    // dialog off the screen.
    while (pending()) {
        iterate();
    }
    return true;
}

// True when xmessage exits with 0, the value given to its OK button.
bool showXmessage(const char* caption, const char* text) {
    const char* argv[] = {"xmessage", "-center",  "-title", caption, "-buttons",
                          "OK:0",     "-default", "OK",     text,    nullptr};
    pid_t child = 0;
    // Searches PATH, and returns an error number instead of setting errno. The child gets this
    // environment and with it DISPLAY.
    if (posix_spawnp(&child, "xmessage", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0) {
        return false;
    }
    // Until the user closes it or a stop signal comes, which closes it as well.
    const int stopSignals = stopSignalDescriptor();
    // A pidfd becomes readable when its process ends, so one poll can wait for both xmessage and
    // the stop signal. If none can be had, waitpid below does the waiting.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (stopSignals >= 0 && ended >= 0) {
        pollfd waitFor[] = {{ended, POLLIN, 0}, {stopSignals, POLLIN, 0}};
        while (poll(waitFor, 2, -1) < 0 && errno == EINTR) {
        }
        // The child has not ended, so the stop signal woke the poll. The child is not yet reaped,
        // so its process id cannot belong to another process.
        if ((waitFor[0].revents & POLLIN) == 0) {
            kill(child, SIGTERM);
        }
    }
    if (ended >= 0) {
        close(ended);
    }
    int status = 0;
    // Reaps the child however it ended, and starts again when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void allowMessageWindows(bool allowed) {
    windowsAllowed = allowed;
}

void platformShowMessage(const char* caption, const char* text, MessageIcon icon) {
    // Comes before any window, so the text is out even if the process is ended while a window
    // waits.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const char* display = std::getenv("DISPLAY");
    if (!windowsAllowed || display == nullptr || *display == '\0') {
        return;
    }
    endSaverIfStopSignalArrived(); // asked to stop already: no window that would wait
    const MessageScreen screen = messageScreen();
    // A GTK dialog that could not be shown falls through to xmessage; an unreachable display ends
    // here, as xmessage would need it too.
    if (screen == MessageScreen::Unreachable ||
        (screen == MessageScreen::Gtk && showGtkDialog(caption, text, icon))) {
        endSaverIfStopSignalArrived();
        return;
    }
    showXmessage(caption, text);
    endSaverIfStopSignalArrived();
}

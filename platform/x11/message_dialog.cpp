#include "platform/x11/message_dialog.h"

#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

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
    auto init = reinterpret_cast<Init>(dlsym(gtk, "gtk_init_check"));
    auto newDialog = reinterpret_cast<NewDialog>(dlsym(gtk, "gtk_message_dialog_new"));
    auto setTitle = reinterpret_cast<SetTitle>(dlsym(gtk, "gtk_window_set_title"));
    auto keepAbove = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_keep_above"));
    auto setPosition = reinterpret_cast<SetFlag>(dlsym(gtk, "gtk_window_set_position"));
    auto run = reinterpret_cast<Run>(dlsym(gtk, "gtk_dialog_run"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(gtk, "gtk_widget_destroy"));
    auto pending = reinterpret_cast<Pending>(dlsym(gtk, "gtk_events_pending"));
    auto iterate = reinterpret_cast<Iterate>(dlsym(gtk, "gtk_main_iteration"));
    if (!init || !newDialog || !setTitle || !keepAbove || !setPosition || !run || !destroy ||
        !pending || !iterate) {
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
    run(dialog);
    destroy(dialog);
    while (pending()) {
        iterate();
    }
    return true;
}

bool showXmessage(const char* caption, const char* text) {
    const char* argv[] = {"xmessage", "-center",  "-title", caption, "-buttons",
                          "OK:0",     "-default", "OK",     text,    nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xmessage", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void allowMessageWindows(bool allowed) {
    windowsAllowed = allowed;
}

void platformShowMessage(const char* caption, const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const char* display = std::getenv("DISPLAY");
    if (!windowsAllowed || display == nullptr || *display == '\0') {
        return;
    }
    const MessageScreen screen = messageScreen();
    if (screen == MessageScreen::Unreachable ||
        (screen == MessageScreen::Gtk && showGtkDialog(caption, text, icon))) {
        return;
    }
    showXmessage(caption, text);
}

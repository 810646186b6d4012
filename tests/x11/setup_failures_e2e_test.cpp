// The real kestrova under Xvfb with each of its window and GL set-up calls made to fail in turn
// (failing_call.cpp preloaded): the fatal message names the call, the exit status is 1, the end
// comes promptly, and no window, process or changed monitor power setting is left behind. A
// swap-control function that cannot be had is no failure: the saver runs on.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"

#include <GL/glx.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kQuickly = 3000;       // ms for what comes at once, under load
constexpr int kEnd = 10000;          // ms for the end of a process that does not hang
constexpr int kMessageShown = 10000; // ms for a message window to appear (GTK loads first)

struct FailingCall {
    const char* call;    // what the preloaded library makes fail
    const char* message; // what the saver reports: the call's name and the X error code, if any
    bool ownWindowOnly;  // made only where the saver makes a window of its own
};

const std::vector<FailingCall> kFailingCalls = {
    {"glXChooseVisual", "glXChooseVisual failed: Error 0.", true},
    {"XCreateColormap", "XCreateColormap failed: Error 8.", true}, // BadMatch from the server
    {"XCreateWindow", "XCreateWindow failed: Error 8.", true},
    {"glXGetConfig", "glXGetConfig failed: Error 0.", false},
    {"glXSingleBuffer", "glXGetConfig failed: Error 0.", false}, // no double buffer after all
    {"glXCreateContext", "glXCreateContext failed: Error 0.", false},
    {"glXMakeCurrent", "glXMakeCurrent failed: Error 0.", false},
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Processes started from this session's saver that are still there: they carry its settings
// folder in their environment.
std::vector<std::string> strayProcesses(const XSession& x) {
    const std::string marker = "XDG_CONFIG_HOME=" + x.folder() + "/config";
    std::vector<std::string> stray;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string environment = readFile(entry.path() / "environ");
        if (environment.find(marker + '\0') != std::string::npos) {
            stray.push_back(readFile(entry.path() / "comm"));
        }
    }
    return stray;
}

// The message window of a start, once it shows.
Window messageWindow(XSession& x) {
    Window message = None;
    eventually([&] { return (message = x.topLevel("Kestrova")) != None; }, kMessageShown);
    return message;
}

// The server takes a moment to see that a client has gone and destroy its windows.
void expectNoWindowsOrProcesses(XSession& x) {
    EXPECT_TRUE(eventually(
        [&] { return x.topLevel("Kestrova") == None && x.topLevel("Screen Saver") == None; },
        kQuickly));
    EXPECT_EQ(strayProcesses(x), std::vector<std::string>{});
}

class SetUpFailures : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.ready()) << "Xvfb did not start"; }

    // A fresh start of the saver with `call` failing and the DPMS stand-in in place.
    bool startFailing(ChildProcess& saver, const char* call, const std::vector<std::string>& args,
                      std::vector<std::string> environment = {}) {
        fs::remove(x.folder() + "/kestrova.err");
        fs::remove(dpmsLog());
        environment.push_back("LD_PRELOAD=" KESTROVA_FAILING_CALL " " KESTROVA_DPMS_STAND_IN);
        environment.push_back(std::string("KESTROVA_TEST_FAILING_CALL=") + call);
        environment.push_back("KESTROVA_TEST_DPMS_LOG=" + dpmsLog());
        return x.startSaver(saver, args, environment);
    }
    std::string dpmsLog() const { return x.folder() + "/dpms.log"; }

    // What every failing start leaves behind: nothing.
    void expectNothingLeft() {
        expectNoWindowsOrProcesses(x);
        EXPECT_FALSE(fs::exists(dpmsLog()))
            << "monitor power saving changed: " << readFile(dpmsLog());
    }

    // A hack ends at once with the message on standard error and nothing else.
    void expectHackEnds(const FailingCall& failing, ChildProcess& saver, Window host) {
        EXPECT_EQ(saver.waitExit(kEnd), 1) << x.saverErrors();
        EXPECT_EQ(saver.endSignal(), 0);
        EXPECT_EQ(x.saverErrors(), std::string("Kestrova: ") + failing.message + "\n");
        XWindowAttributes attributes{};
        EXPECT_NE(XGetWindowAttributes(x.display(), host, &attributes), 0); // the caller's window
        EXPECT_TRUE(eventually([&] { return x.children(host).empty(); }, kQuickly));
        expectNothingLeft();
    }

    // A window whose visual takes only single-buffered GL contexts, as XScreenSaver gives a hack
    // that did not ask for a GL visual: the saver makes a window of its own inside it.
    Window singleBufferedHost() {
        int attributes[] = {GLX_RGBA, None}; // without GLX_DOUBLEBUFFER: single-buffered only
        XVisualInfo* visual = glXChooseVisual(x.display(), DefaultScreen(x.display()), attributes);
        if (visual == nullptr) {
            return None;
        }
        const Window root = DefaultRootWindow(x.display());
        XSetWindowAttributes set{};
        set.colormap = XCreateColormap(x.display(), root, visual->visual, AllocNone);
        const Window window =
            XCreateWindow(x.display(), root, 0, 0, 320, 240, 0, visual->depth, InputOutput,
                          visual->visual, CWColormap | CWBorderPixel | CWBackPixel, &set);
        XFree(visual);
        XMapWindow(x.display(), window);
        XSync(x.display(), False);
        return window;
    }

    bool viewable(Window window) {
        XWindowAttributes attributes{};
        return window != None && XGetWindowAttributes(x.display(), window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    XSession x;
};

// XScreenSaver's window is drawn into directly when its visual takes a double-buffered context,
// else the saver makes its own window inside it.
TEST_F(SetUpFailures, AnXScreenSaverHackEndsWithTheMessageOnStandardErrorAndStatusOne) {
    struct Host {
        const char* name;
        Window window;
        bool ownWindow;
    };
    const std::vector<Host> hosts = {
        {"drawn directly", x.makeWindow(0, 0, 320, 240), false},
        {"own window inside", singleBufferedHost(), true},
    };
    for (const Host& host : hosts) {
        ASSERT_NE(host.window, static_cast<Window>(None));
        for (const FailingCall& failing : kFailingCalls) {
            if (failing.ownWindowOnly && !host.ownWindow) {
                continue;
            }
            SCOPED_TRACE(std::string(host.name) + ": " + failing.call);
            ChildProcess saver;
            ASSERT_TRUE(startFailing(saver, failing.call, {"--root"},
                                     {"XSCREENSAVER_WINDOW=" + hexId(host.window)}));
            expectHackEnds(failing, saver, host.window);
        }
    }
}

TEST_F(SetUpFailures, AHackInAGivenWindowEndsWithTheMessageOnStandardErrorAndStatusOne) {
    const Window host = x.makeWindow(0, 0, 320, 240);
    for (const FailingCall& failing : kFailingCalls) {
        SCOPED_TRACE(failing.call);
        ChildProcess saver;
        ASSERT_TRUE(startFailing(saver, failing.call, {"--root", "--window-id", hexId(host)}));
        expectHackEnds(failing, saver, host);
    }
}

TEST_F(SetUpFailures, FullScreenShowsTheMessageAndEndsWithStatusOneOnceItIsClosed) {
    for (const FailingCall& failing : kFailingCalls) {
        SCOPED_TRACE(failing.call);
        ChildProcess saver;
        ASSERT_TRUE(startFailing(saver, failing.call, {"/s"}));
        const Window message = messageWindow(x);
        ASSERT_NE(message, static_cast<Window>(None)) << x.saverErrors();
        // The message waits for the user; the saver's own window never showed.
        EXPECT_FALSE(viewable(x.topLevel("Screen Saver")));
        EXPECT_TRUE(saver.running());
        EXPECT_EQ(x.saverErrors(), std::string("Kestrova: ") + failing.message + "\n");
        EXPECT_TRUE(eventually(
            [&] {
                return x.run({"xdotool", "windowfocus", hexId(message), "key", "Return"}) == 0;
            },
            kQuickly));
        EXPECT_EQ(saver.waitExit(kEnd), 1) << x.saverErrors();
        EXPECT_EQ(saver.endSignal(), 0);
        expectNothingLeft();
    }
}

// VsyncEnabled 0 where the driver lists a swap-control extension but gives no function for it:
// the swap interval stays as the driver set it, and the saver draws on without a word.
TEST_F(SetUpFailures, ASwapControlFunctionThatCannotBeHadLeavesTheIntervalAndTheSaverRunsOn) {
    // IPResFailures 947: the stars from the first frame, without the connection log before them.
    x.writeSettings("\"IPResFailures\"=dword:000003b3\n\"VsyncEnabled\"=dword:00000000\n");
    const std::string refusedLog = x.folder() + "/refused";
    const Window host = x.makeWindow(0, 0, 320, 240);
    ChildProcess saver;
    ASSERT_TRUE(startFailing(saver, "glXSwapIntervalLookup", {"--root", "--window-id", hexId(host)},
                             {"KESTROVA_TEST_FAILING_CALL_LOG=" + refusedLog}));
    EXPECT_TRUE(eventually([&] { return x.litPixels(host) > 20; }, kEnd)) << x.saverErrors();
    EXPECT_EQ(readFile(refusedLog), "glXSwapIntervalEXT\nglXSwapIntervalMESA\n");
    EXPECT_TRUE(saver.running());
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitExit(kEnd), -1);
    EXPECT_EQ(saver.endSignal(), SIGTERM);
    EXPECT_EQ(x.saverErrors(), "");
}

// SIGTERM (a session that ends, a parent that gives up) or SIGHUP (a closed terminal) while a
// message waits for the user closes it and ends the saver by that signal, in the GTK dialog and in
// xmessage (on 8 bits) alike.
TEST(MessageWaiting, AStopSignalClosesTheMessageAndEndsTheSaverByIt) {
    struct Waiting {
        const char* name;
        const char* screen;
        const char* failingCall;
        int signal;
    };
    const std::vector<Waiting> cases = {
        {"GTK dialog", "640x480x24", "glXCreateContext", SIGTERM},
        {"xmessage", "640x480x8", "", SIGTERM}, // the refused colour depth
        {"xmessage, closed terminal", "640x480x8", "", SIGHUP},
    };
    for (const Waiting& waiting : cases) {
        SCOPED_TRACE(waiting.name);
        XSession x(waiting.screen);
        ASSERT_TRUE(x.ready());
        ChildProcess saver;
        ASSERT_TRUE(
            x.startSaver(saver, {"/s"},
                         {"LD_PRELOAD=" KESTROVA_FAILING_CALL,
                          std::string("KESTROVA_TEST_FAILING_CALL=") + waiting.failingCall}));
        ASSERT_NE(messageWindow(x), static_cast<Window>(None)) << x.saverErrors();
        saver.signal(waiting.signal);
        EXPECT_EQ(saver.waitExit(kEnd), -1) << x.saverErrors();
        EXPECT_EQ(saver.endSignal(), waiting.signal);
        expectNoWindowsOrProcesses(x);
    }
}

} // namespace

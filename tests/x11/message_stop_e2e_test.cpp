// A stop signal while the real kestrova shows a message window (Xvfb): the window closes at once
// and the process ends by that signal, leaving no window and monitor power saving as it was.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kQuickly = 3000;       // ms for something that happens at once, under load
constexpr int kMessageShown = 10000; // ms for GTK or xmessage to come up on a busy machine

TEST(SaverMessageStop, AStopSignalWhileAMessageWaitsEndsTheSaverByThatSignalAndLeavesNoWindow) {
    struct Case {
        const char* name;
        const char* screen;
        std::vector<std::string> serverArgs;
        int signal;
        const char* message;
    };
    const std::vector<Case> cases = {
        // An 8-bit screen: GTK cannot draw there, so the refusal is shown by xmessage.
        {"refused depth, xmessage",
         "640x480x8",
         {},
         SIGTERM,
         "Please change your screen resolution to at least 16 bits of color."},
        {"refused depth, closed terminal",
         "640x480x8",
         {},
         SIGHUP,
         "Please change your screen resolution to at least 16 bits of color."},
        // No GLX: the failed call is reported in a GTK dialog, after the saver's window was made.
        {"no GLX, GTK dialog",
         "640x480x24",
         {"-extension", "GLX"},
         SIGTERM,
         "glXQueryExtension failed: Error "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XSession x(c.screen, c.serverArgs);
        ASSERT_TRUE(x.ready());
        const std::string dpmsLog = x.folder() + "/dpms.log";
        ChildProcess saver;
        ASSERT_TRUE(x.startSaver(
            saver, {"/s"},
            {"LD_PRELOAD=" KESTROVA_DPMS_STAND_IN, "KESTROVA_TEST_DPMS_LOG=" + dpmsLog}));
        ASSERT_TRUE(eventually([&] { return x.topLevel("Kestrova") != None; }, kMessageShown))
            << x.saverErrors();
        EXPECT_FALSE(saver.waitExit(0).has_value()); // it waits for the message's OK

        saver.signal(c.signal);
        EXPECT_EQ(saver.waitExit(kQuickly), -1) << x.saverErrors();
        EXPECT_EQ(saver.endSignal(), c.signal);
        // The message program (xmessage) goes with it.
        EXPECT_TRUE(eventually([&] { return x.topLevel("Kestrova") == None; }, kQuickly));
        EXPECT_EQ(x.topLevel("Screen Saver"), static_cast<Window>(None));
        EXPECT_TRUE(x.children(DefaultRootWindow(x.display())).empty());
        EXPECT_NE(x.saverErrors().find(std::string("Kestrova: ") + c.message), std::string::npos)
            << x.saverErrors();
        EXPECT_FALSE(std::filesystem::exists(dpmsLog)) << "monitor power saving was changed";
    }
}

} // namespace

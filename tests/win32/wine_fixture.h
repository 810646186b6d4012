// The fixture every Wine test of the shipped programs shares: the run's one Wine desktop, a fresh
// settings key per test, and what a user does to the programs (start, type, look at the screen).
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#pragma once

#include <gtest/gtest.h>

#include "tests/win32/wine_desktop.h"

#include <optional>
#include <string>
#include <vector>

constexpr int kStarted = 60000; // ms for a program to come up under Wine, under load
constexpr int kQuickly = 10000; // ms for something that happens at once
constexpr int kKeyLands = 2000; // ms for a typed key to have its effect
constexpr const char kSaverTitle[] = "Screen Saver";
constexpr const char kSheetTitle[] = " Kestrova";

class WineSaver : public ::testing::Test {
  protected:
    void SetUp() override {
        if (WineDesktop::windowsPrograms().empty()) {
            GTEST_SKIP() << "KESTROVA_WINDOWS_BIN is not set (scripts/windows-test.sh sets it)";
        }
        ASSERT_TRUE(wine.ready()) << "Xvfb or the Wine prefix could not be made";
        wine.deleteSaverKey();
    }

    Window waitForWindow(const char* title, int milliseconds = kStarted) {
        Window window = None;
        eventually([&] { return (window = wine.windowTitled(title)) != None; }, milliseconds);
        return window;
    }
    // window-probe.exe with these arguments; its exit status, its output in `output`.
    int probe(const std::vector<std::string>& arguments, std::string* output = nullptr) {
        std::vector<std::string> command = {"wine", wine.probe()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return wine.run(command, output);
    }
    std::string stored(const char* name) { return wine.saverKey()[name].data; }
    // Lit pixels of the screen as a person sees it (the root window), in a rectangle of it.
    int litOnScreen(int x, int y, int width, int height) {
        return wine.x().litPixels(DefaultRootWindow(wine.x().display()), x, y, width, height);
    }
    // Types the key until the saver has ended (Wine may drop a key that comes before it has
    // taken the focus in); its exit status.
    std::optional<int> closeWithKey(ChildProcess& saver, Window window, const char* key) {
        eventually(
            [&] {
                wine.typeKey(window, key);
                return saver.waitExit(kKeyLands).has_value();
            },
            kStarted);
        return saver.waitExit(0);
    }
    // Starts the full-screen saver and waits until its window is on the screen with the
    // connection log drawn; the window, or None.
    Window startFullScreen(ChildProcess& saver) {
        if (!wine.start(saver, {"Kestrova.scr", "/s"})) {
            return None;
        }
        const Window window = waitForWindow(kSaverTitle);
        if (window == None || !eventually([&] { return logOnScreen(); }, kStarted)) {
            return None;
        }
        return window;
    }
    // The first lines of the connection log at the top left of the screen.
    bool logOnScreen() { return litOnScreen(0, 0, 400, 40) > 200; }

    WineDesktop& wine = WineDesktop::get();
};

/*
 * Checks how a command line becomes a saver mode, a window and settings for one run. Tables of
 * arguments go through parseSaverCommand, and the run switches go through applyRunSwitches, which
 * takes out the switches it accepts and returns the rest for the mode parser. Those switches
 * change global settings that the tests share, so each test sets its own starting values and puts
 * the globals back or clears them at its end.
 */
#include "saver/host/command_line.h"
#include "saver/host/run_switches.h"
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The arguments come without a program name, and a null xscreensaverWindow means the variable is
// not set. A window of 0 does not by itself mean the root window: -root alone expects 0 with
// rootWindow true, while -root with the unreadable "junk" expects 0 with rootWindow false.
struct CommandCase {
    std::vector<const char*> args;
    const char* xscreensaverWindow;
    SaverMode mode;
    uint64_t window;
    bool rootWindow;
};

// For a case without arguments data() may be null, so the parser has to go by the count.
SaverCommand parse(const CommandCase& c) {
    return parseSaverCommand(static_cast<int>(c.args.size()), c.args.data(), c.xscreensaverWindow);
}

// The brackets show where each argument ends: "[/P 1234]" is one argument, "[/p] [1234]" is two.
std::string describe(const CommandCase& c) {
    std::string text = "args:";
    for (const char* a : c.args) {
        text += " [" + std::string(a) + "]";
    }
    if (c.xscreensaverWindow != nullptr) {
        text += " XSCREENSAVER_WINDOW=" + std::string(c.xscreensaverWindow);
    }
    return text;
}

// Besides the single switches, the table fixes which one wins. A window id switch beats both
// --root and XSCREENSAVER_WINDOW, and -root beats an unknown switch before it: -fps alone is
// Invalid, but -fps -root is XScreenSaver. The variable's window is used with -root or with no
// switch at all; /s and /c ignore it.
TEST(SaverCommandLine, ModesAndWindowsFromTheSwitches) {
    const std::vector<CommandCase> cases = {
        // Nothing, or only separators: the configuration without a parent.
        {{}, nullptr, SaverMode::Configure, 0, false},
        {{"-"}, nullptr, SaverMode::Configure, 0, false},
        {{"/", " -/"}, nullptr, SaverMode::Configure, 0, false},
        // The letter after any run of '-', '/' and spaces, in either case.
        {{"/s"}, nullptr, SaverMode::FullScreen, 0, false},
        {{"-S"}, nullptr, SaverMode::FullScreen, 0, false},
        {{"s"}, nullptr, SaverMode::FullScreen, 0, false},
        {{"--", "/s"}, nullptr, SaverMode::FullScreen, 0, false},
        {{"/saver"}, nullptr, SaverMode::FullScreen, 0, false},
        {{"/s", "1234"}, nullptr, SaverMode::FullScreen, 0, false},
        // Preview: the window follows after spaces, decimal or 0x hexadecimal.
        {{"/p", "1234"}, nullptr, SaverMode::Preview, 1234, false},
        {{"/P 1234"}, nullptr, SaverMode::Preview, 1234, false},
        {{"/p1234"}, nullptr, SaverMode::Preview, 1234, false},
        {{"/l", "0x2a"}, nullptr, SaverMode::Preview, 0x2a, false},
        {{"-L", "0X00C0FFEE"}, nullptr, SaverMode::Preview, 0xc0ffee, false},
        {{"/p", "77abc"}, nullptr, SaverMode::Preview, 77, false},
        // A preview without a readable window names none.
        {{"/p"}, nullptr, SaverMode::Preview, 0, false},
        {{"/p", "window"}, nullptr, SaverMode::Preview, 0, false},
        {{"/p", "0x"}, nullptr, SaverMode::Preview, 0, false},
        {{"/p", "4294967296"}, nullptr, SaverMode::Preview, 0, false},
        {{"/p", "4294967295"}, nullptr, SaverMode::Preview, 4294967295u, false},
        // Configuration, with a parent only after ':'.
        {{"/c"}, nullptr, SaverMode::Configure, 0, false},
        {{"/c:5678"}, nullptr, SaverMode::Configure, 5678, false},
        {{"-C:0x10"}, nullptr, SaverMode::Configure, 16, false},
        {{"/c", "5678"}, nullptr, SaverMode::Configure, 0, false},
        // The password dialog and anything unknown.
        {{"/a"}, nullptr, SaverMode::Password, 0, false},
        {{"/A", "99"}, nullptr, SaverMode::Password, 0, false},
        {{"/x"}, nullptr, SaverMode::Invalid, 0, false},
        {{"-fps"}, nullptr, SaverMode::Invalid, 0, false},
        {{"1234"}, nullptr, SaverMode::Invalid, 0, false},
        // XScreenSaver: -root draws into XSCREENSAVER_WINDOW, or on the root window without it.
        {{"-root"}, nullptr, SaverMode::XScreenSaver, 0, true},
        {{"--root"}, "0x1e00007", SaverMode::XScreenSaver, 0x1e00007, false},
        {{"-root"}, "31457287", SaverMode::XScreenSaver, 31457287, false},
        {{"-root"}, "", SaverMode::XScreenSaver, 0, true},
        {{"-root"}, "junk", SaverMode::XScreenSaver, 0, false},
        {{"-fps", "-root"}, nullptr, SaverMode::XScreenSaver, 0, true},
        // Started by XScreenSaver without a switch: its window all the same.
        {{}, "0x400001", SaverMode::XScreenSaver, 0x400001, false},
        {{"/s"}, "0x400001", SaverMode::FullScreen, 0, false},
        {{"/c"}, "0x400001", SaverMode::Configure, 0, false},
        // -window-id in both spellings, the id as the next argument or after '='.
        {{"-window-id", "0x1a00003"}, nullptr, SaverMode::Embedded, 0x1a00003, false},
        {{"--window-id", "4242"}, nullptr, SaverMode::Embedded, 4242, false},
        {{"--window-id=0x99"}, nullptr, SaverMode::Embedded, 0x99, false},
        {{"--root", "--window-id", "0x99"}, "0x55", SaverMode::Embedded, 0x99, false},
        {{"-window-id"}, nullptr, SaverMode::Embedded, 0, false},
        {{"-window-idx", "5"}, nullptr, SaverMode::Invalid, 0, false},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const SaverCommand command = parse(c);
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.window, c.window);
        EXPECT_EQ(command.rootWindow, c.rootWindow);
    }
}

// Reading stops at the first character that is not a digit, so "12 34" gives 12. An id above 32
// bits gives 0 instead of being cut short or clamped: 0xffffffff is the last one accepted. As "0"
// gives 0 too, the result cannot tell a zero from unreadable text.
TEST(SaverCommandLine, WindowIds) {
    const std::vector<std::pair<const char*, uint64_t>> cases = {
        {"0", 0},
        {"7", 7},
        {"0x7f", 0x7f},
        {"0XaBc", 0xabc},
        {"12 34", 12},
        {"-5", 0},
        {"", 0},
        {"0xg", 0},
        {"0xffffffff", 0xffffffffu},
        {"0x100000000", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(parseWindowId(text), id) << text;
    }
}

} // namespace

namespace {

// Needs XDG_CONFIG_HOME to be set. A settings file that does not exist reads as empty text, so a
// comparison before and after also notices one being created with content.
std::string storedSettingsText() {
    std::ifstream in(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tavrenith/Kestrova.reg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RunSwitches, SetTheSettingForThisRunOnlyAndLeaveTheOtherArgumentsInOrder) {
    const int32_t before[] = {ShowTextOverlays.value, PermitMonitorPowerSaving.value,
                              UseFastCodec.value};
    // Each setting starts opposite to the value expected at the end, so a switch that did nothing
    // would fail the test.
    ShowTextOverlays.value = 1;
    PermitMonitorPowerSaving.value = 0;
    UseFastCodec.value = 0;
    const std::string storedBefore = storedSettingsText();
    const char* args[] = {
        "--root", "--no-text-overlays",     "--fast-codec",    "-window-id",  "--fast-codecs",
        "0x40",   "--monitor-power-saving", "--no-fast-codec", "--fast-codec"};
    // Five of the nine arguments are switches to be taken out. The fast codec is asked for,
    // refused and asked for again, which must end at 1.
    const std::vector<const char*> rest = applyRunSwitches(9, args);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_STREQ(rest[0], "--root");
    EXPECT_STREQ(rest[1], "-window-id");
    EXPECT_STREQ(rest[2], "--fast-codecs"); // not a switch of ours
    EXPECT_STREQ(rest[3], "0x40");
    EXPECT_EQ(ShowTextOverlays.value, 0);
    EXPECT_EQ(PermitMonitorPowerSaving.value, 1);
    EXPECT_EQ(UseFastCodec.value, 1); // the later one wins
    // The globals have changed by now, but the file must not have: a run switch is never to become
    // a stored setting.
    EXPECT_EQ(storedSettingsText(), storedBefore);
    ShowTextOverlays.value = before[0];
    PermitMonitorPowerSaving.value = before[1];
    UseFastCodec.value = before[2];
}

// A value that is refused stays in the arguments together with its switch, so that the mode parser
// meets both. The whole value has to match, which is why "22" and "2x" are left although they
// begin with a valid digit.
TEST(RunSwitches, TextScaleTakesOneToFourAndLeavesAnyOtherValueAmongTheArguments) {
    const struct {
        std::vector<const char*> args;
        int scale;                     // 0: not taken
        std::vector<std::string> rest; // what the mode parser sees
    } cases[] = {
        {{"--root", "--text-scale", "2"}, 2, {"--root"}},
        {{"--text-scale=3", "/s"}, 3, {"/s"}},
        {{"--text-scale", "1", "--text-scale", "4", "/s"}, 4, {"/s"}}, // the later one wins
        {{"/s", "--text-scale", "0"}, 0, {"/s", "--text-scale", "0"}},
        {{"/s", "--text-scale", "5"}, 0, {"/s", "--text-scale", "5"}},
        {{"/s", "--text-scale=22"}, 0, {"/s", "--text-scale=22"}},
        {{"/s", "--text-scale", "2x"}, 0, {"/s", "--text-scale", "2x"}},
        {{"/s", "--text-scale"}, 0, {"/s", "--text-scale"}}, // no value at the end
        {{"--text-scales", "2"}, 0, {"--text-scales", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        // A refused value leaves this global as it was. Without the reset, the 4 from the third
        // case would still be there in the fourth, which expects 0.
        textScaleSwitch = 0;
        const std::vector<const char*> rest =
            applyRunSwitches(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(textScaleSwitch, c.scale);
        // Compared as strings, since comparing the const char* elements would compare addresses.
        EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.end()), c.rest);
    }
    // Refused with the other switches the saver does not know.
    const char* bad[] = {"--text-scale", "9", "/s"};
    // As 9 is out of range, all three arguments come back. The mode parser then meets --text-scale
    // first and answers Invalid, even though /s follows.
    const std::vector<const char*> rest = applyRunSwitches(3, bad);
    EXPECT_EQ(parseSaverCommand(static_cast<int>(rest.size()), rest.data(), nullptr).mode,
              SaverMode::Invalid);
    // Cleared so that no scale carries over into other tests in the same process.
    textScaleSwitch = 0;
}

} // namespace

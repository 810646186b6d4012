// What the Wine tests drive the Windows programs with: one Xvfb server and one Wine prefix for the
// whole run (made fresh in the build tree), the programs copied into a folder of their own, and
// helpers to start them, read the registry and capture what is on the screen.
#pragma once

#include <gtest/gtest.h> // before Xlib's macros

#include "tests/x11/x_session.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct RegistryEntry {
    std::string type; // REG_DWORD, REG_SZ, ...
    std::string data; // as `reg query` prints it: 0x1, text
};

class WineDesktop {
  public:
    // The folder with the cross-built programs, from KESTROVA_WINDOWS_BIN; empty when not set.
    static std::string windowsPrograms();
    // The tests' own Windows helpers (window-probe.exe, ...): test-programs beside that folder.
    static std::string testPrograms();
    // Made at first use, kept until the test program ends.
    static WineDesktop& get();
    ~WineDesktop();

    bool ready() const { return ready_; }
    XSession& x() { return *x_; }
    // The folder the programs run from (screenshots land here).
    const std::string& programFolder() const { return programs_; }
    // window-probe.exe in the program folder.
    std::string probe() const { return programs_ + "/window-probe.exe"; }
    // The prefix's Windows folder (C:\windows) as a Linux path.
    std::string windowsFolder() const { return prefix_ + "/drive_c/windows"; }
    // The prefix's drive C: and its registry files ("system.reg", "user.reg") as Linux paths.
    std::string driveC() const { return prefix_ + "/drive_c"; }
    std::string registryFile(const std::string& name) const { return prefix_ + "/" + name; }
    // For tests that each need a fresh prefix: the first call keeps a copy of the prefix as it is
    // then (so call it before anything changes the prefix), every later call puts that copy in
    // its place, which is much quicker than making a prefix anew.
    bool renewPrefix();

    // Starts a program of the program folder under Wine, from that folder, with these NAME=VALUE
    // pairs added to its environment.
    bool start(ChildProcess& child, const std::vector<std::string>& programAndArgs,
               const std::vector<std::string>& extraEnvironment = {});
    // Starts a Windows program given by its Linux path under Wine, from the program's folder.
    bool startProgram(ChildProcess& child, const std::string& path,
                      const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnvironment = {});
    // Runs a Wine command to its end; its exit status, and its standard output in `output`.
    int run(const std::vector<std::string>& command, std::string* output = nullptr);
    // A registry change through reg.exe ("add" or "delete" and its arguments). A success when it
    // took; otherwise a failure that tells what each attempt printed.
    ::testing::AssertionResult editRegistry(const std::vector<std::string>& args);

    // Every value of a key (or of the saver's key); empty when the key is missing.
    std::map<std::string, RegistryEntry> registryValues(const std::string& key);
    std::map<std::string, RegistryEntry> saverKey();
    void deleteSaverKey();
    void setSaverDword(const std::string& name, uint32_t value);

    // Makes the shell hand what it opens through this class (a URL scheme such as "http", or a
    // file class such as "htmlfile") to a stand-in that writes the target down; openedTarget()
    // gives the last one written, empty before the first.
    bool recordOpens(const std::string& shellClass);
    std::string openedTarget();

    // The X window of the top-level Windows window with this title, or None.
    Window windowTitled(const char* title);
    // Moves the pointer to the middle of a control (by id) of the window with this title, where
    // window-probe.exe finds it on the screen.
    bool pointAtControl(const char* windowTitle, int controlId);
    // Gives the window the keyboard and types the key (xdotool names).
    bool typeKey(Window window, const std::string& key);

  private:
    WineDesktop();
    std::vector<std::string> environment() const;

    std::unique_ptr<XSession> x_;
    std::string prefix_;
    std::string programs_;
    bool ready_ = false;
    bool freshCopyKept_ = false;
};

// A program's exit status as the Linux side sees it: a Windows exit code of -1 reads as 255.
constexpr int kWindowsMinusOne = 255;

// What the end-to-end tests drive the real saver with: an Xvfb server of their own, child
// processes with a chosen environment, xdotool, and the screen read back with XGetImage.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program started with DISPLAY and XDG_CONFIG_HOME set; its standard error goes to a file.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess(); // kills it when it still runs

    // Standard output goes to `stdoutPath` when one is given.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& stderrPath, const std::string& stdoutPath = {});
    // The exit status once the process has ended within `milliseconds`; -1 after a signal.
    std::optional<int> waitExit(int milliseconds);
    bool running();
    // The signal that ended the process, 0 when it exited or still runs.
    int endSignal() const { return signal_; }
    void signal(int number);
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int signal_ = 0;
};

// `base` (NAME=VALUE pairs) with `overrides` in place of (or beside) the pairs of the same names.
std::vector<std::string> withOverrides(const std::vector<std::string>& base,
                                       const std::vector<std::string>& overrides);

class XSession {
  public:
    // Starts Xvfb with one screen ("WxHxD") on a free display number, plus `serverArgs`.
    explicit XSession(const std::string& screen = "640x480x24",
                      const std::vector<std::string>& serverArgs = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ready() const { return display_ != nullptr; }
    // Kills the X server at once (SIGKILL), as a crash would; the session's own connection is
    // closed first.
    void killServer();
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }
    std::vector<std::string> environment() const;
    // The same with these NAME=VALUE pairs in place of (or beside) those of the same names.
    std::vector<std::string> environment(const std::vector<std::string>& overrides) const;

    // The saver program, copied into the session's folder at first use with the settings sheet
    // beside it, and that folder.
    std::string programPath() const;
    std::string programFolder() const;
    // Starts kestrova with `args`; extra NAME=VALUE pairs join the environment.
    bool startSaver(ChildProcess& saver, const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnvironment = {});
    std::string saverErrors() const; // what kestrova wrote on standard error
    std::string settingsFile() const;
    // Writes the settings file before a start, with these value lines under the saver's key.
    void writeSettings(const std::string& valueLines) const;

    // Runs a tool (xdotool, xwd, ...) on this display and returns its exit status.
    int run(const std::vector<std::string>& argv);

    // Number of pixels of the window that are not black, as the screen shows them; in the given
    // rectangle of it when `width` is not negative. -1 when it cannot be read.
    int litPixels(Window window, int x = 0, int y = 0, int width = -1, int height = -1);
    // The first top-level window with this title, or None.
    Window topLevel(const char* title);
    Window makeWindow(int x, int y, int width, int height);
    std::vector<Window> children(Window window);

  private:
    pid_t server_ = -1;
    Display* display_ = nullptr;
    std::string name_;
    std::string folder_;
};

// A window's pixels read back with XGetImage, as 0xRRGGBB; empty when it cannot be read.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> rgb; // row by row

    unsigned long at(int column, int row) const {
        return rgb[static_cast<size_t>(row) * static_cast<size_t>(width) +
                   static_cast<size_t>(column)];
    }
};
WindowPixels readWindowPixels(Display* display, Window window);

// Polls `condition` until it holds or `milliseconds` have passed.
bool eventually(const std::function<bool()>& condition, int milliseconds);

std::string hexId(unsigned long id);

// What the idle watcher costs while it waits, beside swayidle, on a headless sway: the system
// calls of a minute of waiting with no notification due (strace -c -f, attached after the
// start), and the resident memory then. Also kestrova-idle on Xvfb (the SYNC extension).
// Usage: idle_watcher_bench [seconds]   (60 by default)
#include "tests/idle/idle_watcher_run.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string statusLine(pid_t pid, const char* name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            std::istringstream fields(line.substr(std::string(name).size() + 1));
            std::string value;
            std::string unit;
            fields >> value >> unit;
            return value + " " + unit;
        }
    }
    return "?";
}

// The summary line of strace -c: "100.00 0.000000 0 <calls> <errors> total".
std::string totalCalls(const std::string& summary) {
    std::istringstream lines(summary);
    std::string line;
    std::string calls = "0";
    while (std::getline(lines, line)) {
        if (line.find(" total") != std::string::npos) {
            std::istringstream fields(line);
            std::string percent, seconds, usecs;
            fields >> percent >> seconds >> usecs >> calls;
        }
    }
    return calls;
}

struct Traced {
    std::string name;
    pid_t pid;
    ChildProcess strace;
    std::string output;
};

void measure(std::vector<Traced>& programs, int seconds, const std::string& folder) {
    for (Traced& p : programs) {
        p.output = folder + "/strace-" + p.name + ".txt";
        p.strace.start({"strace", "-c", "-f", "-o", p.output, "-p", std::to_string(p.pid)}, {},
                       folder + "/strace-" + p.name + ".err");
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (Traced& p : programs) {
        p.strace.signal(SIGINT);
        p.strace.waitExit(10000);
        const std::string summary = readWholeFile(p.output);
        std::printf("%-28s system calls in %d s: %s; VmRSS %s, VmHWM %s\n", p.name.c_str(), seconds,
                    totalCalls(summary).c_str(), statusLine(p.pid, "VmRSS:").c_str(),
                    statusLine(p.pid, "VmHWM:").c_str());
        std::fputs(summary.c_str(), stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    {
        SwaySession sway;
        if (!sway.ready()) {
            std::fprintf(stderr, "sway did not start\n");
            return 1;
        }
        const std::string watcherPath = copyWatcherBeside(sway.programPath("kestrova"));
        ChildProcess watcher;
        ChildProcess swayidle;
        // The default 10 minutes: nothing is due within the measured minute.
        sway.start(watcher, {watcherPath}, {}, "idle");
        sway.start(swayidle, {"swayidle", "timeout", "600", sway.programPath("kestrova") + " /s"},
                   {}, "swayidle");
        if (!eventually([&] { return sway.log("idle").find("watching") != std::string::npos; },
                        10000)) {
            std::fprintf(stderr, "kestrova-idle did not start: %s\n", sway.log("idle").c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<Traced> programs(2);
        programs[0].name = "kestrova-idle (sway)";
        programs[0].pid = watcher.pid();
        programs[1].name = "swayidle (sway)";
        programs[1].pid = swayidle.pid();
        measure(programs, seconds, sway.folder());
    }
    {
        XSession x;
        const std::string watcherPath = copyWatcherBeside(x.programPath());
        ChildProcess watcher;
        watcher.start({watcherPath}, x.environment(), x.folder() + "/idle.err");
        if (!eventually(
                [&] {
                    return readWholeFile(x.folder() + "/idle.err").find("watching") !=
                           std::string::npos;
                },
                10000)) {
            return 1;
        }
        std::vector<Traced> programs(1);
        programs[0].name = "kestrova-idle (X11 SYNC)";
        programs[0].pid = watcher.pid();
        measure(programs, seconds, x.folder());
    }
    return 0;
}

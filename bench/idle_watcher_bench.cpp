// What the idle watcher costs while it waits, beside swayidle, on a headless sway: the system
// calls of a minute of waiting with no notification due (each program run under strace -f, the
// calls counted from two seconds after its start), and the resident memory then. Also
// kestrova-idle on headless mutter (GNOME's idle monitor, libdbus) and on Xvfb (X SYNC).
// Usage: idle_watcher_bench [seconds]   (60 by default)
#include "tests/desktop/mutter_session.h"
#include "tests/idle/idle_watcher_run.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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

// A program run under `strace -f -ttt`: every system call of it and its threads, timed.
struct Traced {
    std::string name;
    ChildProcess strace;
    std::string trace;

    // The traced program's pid: the first field of the trace's first line.
    pid_t pid() const { return static_cast<pid_t>(std::atol(readWholeFile(trace).c_str())); }
};

std::vector<std::string> straced(const std::string& trace, const std::vector<std::string>& argv) {
    std::vector<std::string> command = {"strace", "-f", "-ttt", "-o", trace};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

// System calls that began within [from, to) (seconds of the epoch), by name.
std::map<std::string, int> callsWithin(const std::string& trace, double from, double to) {
    std::map<std::string, int> calls;
    std::istringstream lines(readWholeFile(trace));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string pid;
        double time = 0;
        std::string call;
        fields >> pid >> time >> call;
        if (time < from || time >= to || call.rfind("<...", 0) == 0 || call.rfind("+++", 0) == 0 ||
            call.rfind("---", 0) == 0) {
            continue; // outside, the end of a call begun before, an exit or a signal
        }
        ++calls[call.substr(0, call.find('('))];
    }
    return calls;
}

double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Waits `seconds` with the programs set up, then prints their calls within that time and their
// resident memory.
void measure(std::vector<Traced>& programs, int seconds) {
    const double from = now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double to = now();
    for (Traced& p : programs) {
        const auto calls = callsWithin(p.trace, from, to);
        int total = 0;
        std::string names;
        for (const auto& [name, count] : calls) {
            total += count;
            names += " " + name + " " + std::to_string(count);
        }
        std::printf("%-26s system calls in %d s of waiting: %d%s; VmRSS %s, VmHWM %s\n",
                    p.name.c_str(), seconds, total, names.c_str(),
                    statusLine(p.pid(), "VmRSS:").c_str(), statusLine(p.pid(), "VmHWM:").c_str());
        p.strace.signal(SIGTERM);
        p.strace.waitExit(10000);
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
        std::vector<Traced> programs(2);
        programs[0].name = "kestrova-idle (sway)";
        programs[0].trace = sway.folder() + "/home/kestrova-idle.trace";
        programs[1].name = "swayidle (sway)";
        programs[1].trace = sway.folder() + "/home/swayidle.trace";
        // The default 10 minutes: nothing is due within the measured minute.
        sway.start(programs[0].strace, straced(programs[0].trace, {watcherPath}), {}, "idle");
        sway.start(programs[1].strace,
                   straced(programs[1].trace,
                           {"swayidle", "timeout", "600", sway.programPath("kestrova") + " /s"}),
                   {}, "swayidle");
        if (!eventually([&] { return sway.log("idle").find("watching") != std::string::npos; },
                        10000)) {
            std::fprintf(stderr, "kestrova-idle did not start: %s\n", sway.log("idle").c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2)); // both set up
        measure(programs, seconds);
    }
    {
        MutterSession gnome(640, 480);
        if (!gnome.ready()) {
            std::fprintf(stderr, "mutter did not start\n");
            return 1;
        }
        std::vector<Traced> programs(1);
        programs[0].name = "kestrova-idle (GNOME)";
        programs[0].trace = gnome.folder() + "/kestrova-idle.trace";
        programs[0].strace.start(
            straced(programs[0].trace, {KESTROVA_IDLE_PROGRAM}),
            gnome.environment({"DBUS_SESSION_BUS_ADDRESS=" + gnome.busAddress()}),
            gnome.folder() + "/idle.err");
        if (!eventually(
                [&] {
                    return readWholeFile(gnome.folder() + "/idle.err").find("watching") !=
                           std::string::npos;
                },
                10000)) {
            std::fprintf(stderr, "kestrova-idle did not start: %s\n",
                         readWholeFile(gnome.folder() + "/idle.err").c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        measure(programs, seconds);
    }
    {
        XSession x;
        const std::string watcherPath = copyWatcherBeside(x.programPath());
        std::vector<Traced> programs(1);
        programs[0].name = "kestrova-idle (X11 SYNC)";
        programs[0].trace = x.folder() + "/kestrova-idle.trace";
        programs[0].strace.start(straced(programs[0].trace, {watcherPath}), x.environment(),
                                 x.folder() + "/idle.err");
        if (!eventually(
                [&] {
                    return readWholeFile(x.folder() + "/idle.err").find("watching") !=
                           std::string::npos;
                },
                10000)) {
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        measure(programs, seconds);
    }
    return 0;
}

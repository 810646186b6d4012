/*
 * Reads the host switches and the session's display variables, and hands the run over to a
 * neighbouring program. takeHostSwitches filters a list of arguments; runBesideProgram uses it on
 * one argument at a time to decide what to pass on. The handover replaces this process, so code
 * after it runs only on failure.
 */
#include "platform/posix/host_programs.h"

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A variable that is set but empty counts as not set.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

} // namespace

bool asksForUsage(const std::vector<const char*>& args) {
    for (const char* arg : args) {
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return true;
        }
    }
    return false;
}

HostSwitches takeHostSwitches(std::vector<const char*>& args) {
    HostSwitches switches;
    const auto taken = [&switches](const char* arg) {
        bool* flag = std::strcmp(arg, "--x11") == 0         ? &switches.x11
                     : std::strcmp(arg, "--wayland") == 0   ? &switches.wayland
                     : std::strcmp(arg, "--wallpaper") == 0 ? &switches.wallpaper
                                                            : nullptr;
        if (flag != nullptr) {
            *flag = true;
        }
        return flag != nullptr;
    };
    // The filter sets the flags as it goes, so a repeated switch is taken out each time.
    args.erase(std::remove_if(args.begin(), args.end(), taken), args.end());
    return switches;
}

bool onWaylandSession() {
    return named("WAYLAND_DISPLAY");
}

bool xDisplayNamed() {
    return named("DISPLAY");
}

std::string programBesideThisOne(const char* name) {
    std::string path;
    if (platformProgramFilePath(path)) {
        // Keeps the slash: "/opt/k/kestrova" is cut to "/opt/k/".
        path.resize(path.rfind('/') + 1);
    }
    return path + name;
}

int runBesideProgram(const char* name, const char* what, char** argv, const char* extraSwitch,
                     HostSwitchesPassed passed) {
    const std::string path = programBesideThisOne(name);
    std::vector<char*> all;
    for (char** arg = argv; *arg != nullptr; ++arg) {
        std::vector<const char*> one = {*arg};
        // argv[0] stays whatever it says. With No, "kestrova --x11 -h" is passed on as "kestrova
        // -h".
        if (arg == argv || passed == HostSwitchesPassed::Yes || !takeHostSwitches(one).any()) {
            all.push_back(*arg);
        }
    }
    // A writable copy, since execv wants char*; it must live until the call.
    std::string extra = extraSwitch != nullptr ? extraSwitch : "";
    if (!extra.empty()) {
        all.push_back(extra.data());
    }
    all.push_back(nullptr);
    execv(path.c_str(), all.data());
    std::fprintf(stderr, "kestrova: cannot start %s %s: %s\n", what, path.c_str(),
                 std::strerror(errno));
    return 1;
}

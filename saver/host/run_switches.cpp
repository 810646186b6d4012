#include "saver/host/run_switches.h"

#include "saver/settings/settings.h"

#include <cstring>

namespace {

struct RunSwitch {
    const char* name; // without the leading "--" or "--no-"
    RegistryFlag* setting;
};

constexpr RunSwitch kRunSwitches[] = {
    {"text-overlays", &ShowTextOverlays},
    {"monitor-power-saving", &PermitMonitorPowerSaving},
    {"fast-codec", &UseFastCodec},
};

// True when `arg` is one of the switches; `setting` and `on` tell which and how.
bool readRunSwitch(const char* arg, RegistryFlag*& setting, bool& on) {
    if (std::strncmp(arg, "--", 2) != 0) {
        return false;
    }
    const char* name = arg + 2;
    on = std::strncmp(name, "no-", 3) != 0;
    if (!on) {
        name += 3;
    }
    for (const RunSwitch& runSwitch : kRunSwitches) {
        if (std::strcmp(name, runSwitch.name) == 0) {
            setting = runSwitch.setting;
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<const char*> applyRunSwitches(int argc, const char* const* args) {
    std::vector<const char*> rest;
    for (int i = 0; i < argc; ++i) {
        RegistryFlag* setting = nullptr;
        bool on = false;
        if (readRunSwitch(args[i], setting, on)) {
            setting->value = on ? 1 : 0; // this run only: the store keeps its value
        } else {
            rest.push_back(args[i]);
        }
    }
    return rest;
}

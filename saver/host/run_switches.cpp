#include "saver/host/run_switches.h"

#include "saver/host/screen_info.h"
#include "saver/settings/settings.h"

#include <cstring>

int textScaleSwitch = 0;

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

// 1 to 4 from a text of exactly one such digit, else 0.
int textScaleValue(const char* text) {
    if (text == nullptr || text[0] < '1' || text[0] > '0' + kMaxTextScale || text[1] != '\0') {
        return 0;
    }
    return text[0] - '0';
}

// The arguments --text-scale takes at `i` (with its value: 1 or 2), or 0 when it is not there or
// has no valid number; `scale` gets the number.
int readTextScaleSwitch(int argc, const char* const* args, int i, int& scale) {
    constexpr char kName[] = "--text-scale";
    constexpr size_t kLength = sizeof kName - 1;
    if (std::strncmp(args[i], kName, kLength) != 0) {
        return 0;
    }
    const char* tail = args[i] + kLength;
    scale = 0;
    int used = 0;
    if (*tail == '=') {
        scale = textScaleValue(tail + 1);
        used = 1;
    } else if (*tail == '\0' && i + 1 < argc) {
        scale = textScaleValue(args[i + 1]);
        used = 2;
    }
    return scale == 0 ? 0 : used;
}

// The arguments that are no run switch; with `apply`, the switches take effect.
std::vector<const char*> readRunSwitches(int argc, const char* const* args, bool apply) {
    std::vector<const char*> rest;
    for (int i = 0; i < argc; ++i) {
        RegistryFlag* setting = nullptr;
        bool on = false;
        int scale = 0;
        if (const int used = readTextScaleSwitch(argc, args, i, scale)) {
            i += used - 1;
            if (apply) {
                textScaleSwitch = scale;
            }
        } else if (readRunSwitch(args[i], setting, on)) {
            if (apply) {
                setting->value = on ? 1 : 0; // this run only: the store keeps its value
            }
        } else {
            rest.push_back(args[i]);
        }
    }
    return rest;
}

} // namespace

std::vector<const char*> applyRunSwitches(int argc, const char* const* args) {
    return readRunSwitches(argc, args, true);
}

std::vector<const char*> withoutRunSwitches(int argc, const char* const* args) {
    return readRunSwitches(argc, args, false);
}

// Preloaded into the real saver under Xvfb, which has no DPMS: a display with DPMS enabled and
// timeouts of 600, 900 and 1200 seconds. Every change of the timeouts is appended to the file
// named by KESTROVA_TEST_DPMS_LOG as "standby suspend off", so a test reads what the saver left.
// The monitor's power level is the word in the file named by KESTROVA_TEST_DPMS_LEVEL ("on",
// "standby", "suspend" or "off"; on when there is none), read at every query, so a test can put
// the monitor to sleep and wake it while the saver runs.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
CARD16 standby = 600;
CARD16 suspend = 900;
CARD16 off = 1200;
} // namespace

Bool DPMSQueryExtension(Display*, int* eventBase, int* errorBase) {
    *eventBase = 0;
    *errorBase = 0;
    return True;
}

Bool DPMSCapable(Display*) {
    return True;
}

CARD16 currentLevel() {
    const char* path = std::getenv("KESTROVA_TEST_DPMS_LEVEL");
    FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (file == nullptr) {
        return DPMSModeOn;
    }
    char word[16] = {};
    const bool read = std::fscanf(file, "%15s", word) == 1;
    std::fclose(file);
    if (read && std::strcmp(word, "standby") == 0) {
        return DPMSModeStandby;
    }
    if (read && std::strcmp(word, "suspend") == 0) {
        return DPMSModeSuspend;
    }
    return read && std::strcmp(word, "off") == 0 ? DPMSModeOff : DPMSModeOn;
}

Status DPMSInfo(Display*, CARD16* level, BOOL* enabled) {
    *level = currentLevel();
    *enabled = True;
    return 1;
}

Status DPMSGetTimeouts(Display*, CARD16* standbyOut, CARD16* suspendOut, CARD16* offOut) {
    *standbyOut = standby;
    *suspendOut = suspend;
    *offOut = off;
    return 1;
}

Status DPMSSetTimeouts(Display*, CARD16 newStandby, CARD16 newSuspend, CARD16 newOff) {
    standby = newStandby;
    suspend = newSuspend;
    off = newOff;
    if (const char* path = std::getenv("KESTROVA_TEST_DPMS_LOG")) {
        if (FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "%u %u %u\n", standby, suspend, off);
            std::fclose(log);
        }
    }
    return 1;
}

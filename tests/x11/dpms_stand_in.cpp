// Preloaded into the real saver under Xvfb, which has no DPMS: a display with DPMS enabled and
// timeouts of 600, 900 and 1200 seconds. Every change of the timeouts is appended to the file
// named by KESTROVA_TEST_DPMS_LOG as "standby suspend off", so a test reads what the saver left.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdio>
#include <cstdlib>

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

Status DPMSInfo(Display*, CARD16* level, BOOL* enabled) {
    *level = DPMSModeOn;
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

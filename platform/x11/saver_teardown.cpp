#include "platform/x11/saver_teardown.h"

#include "platform/posix/stop_signals.h"
#include "platform/x11/gl_window.h"
#include "platform/x11/x11_display.h"
#include "saver/host/host_events.h"

void tearDownSaver() {
    if (x11Display == nullptr) {
        return;
    }
    // Scene objects and font lists need their context; without one the GL start-up never ran.
    if (glWindow.context != nullptr && glXGetCurrentContext() == glWindow.context) {
        hostGlWindowDestroying();
    }
    releaseGlContext();
    hostGlContextReleased();
    destroySaverGlWindow();
    XCloseDisplay(x11Display);
    x11Display = nullptr;
}

void endSaverIfStopSignalArrived() {
    if (stopSignalArrived()) {
        tearDownSaver();
        endByStopSignal();
    }
}

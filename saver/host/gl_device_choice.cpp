#include "saver/host/gl_device_choice.h"

GlDevice glDeviceFor(const GlDeviceCase& run) {
    // Full screen and preview alike: the saver window is the child's parent in both.
    return run.underWine && !run.windowsWayForced ? GlDevice::SaverWindow : GlDevice::ChildWindow;
}

// Which window's device context the Windows host makes its pixel format and GL context on.
// Windows documents the GL child's own device context (the child clips its siblings and children,
// its class has its own device context); the generic software renderer may refuse a pixel format
// anywhere else. Wine (8) keeps what GL draws into a child window off the screen, so there the
// saver window's device context, which the child covers exactly, carries the picture instead.
#pragma once

enum class GlDevice {
    ChildWindow, // the GL child's own device context
    SaverWindow, // the saver window's (full screen or preview)
};

struct GlDeviceCase {
    bool underWine = false;
    bool preview = false;
    // A test switch: under Wine, run as on Windows (the tests look at the picture off screen).
    bool windowsWayForced = false;
};

GlDevice glDeviceFor(const GlDeviceCase& run);

// Which device context carries the GL picture on Windows and under Wine.
#include "saver/host/gl_device_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(GlDeviceChoice, TheChildsOwnOnWindowsAndTheSaverWindowsOnlyUnderWineUnlessTestsForceIt) {
    const struct {
        GlDeviceCase run;
        GlDevice expected;
    } cases[] = {
        {{false, false, false}, GlDevice::ChildWindow}, // Windows, full screen
        {{false, true, false}, GlDevice::ChildWindow},  // Windows, preview
        {{true, false, false}, GlDevice::SaverWindow},  // Wine, full screen
        {{true, true, false}, GlDevice::SaverWindow},   // Wine, preview
        {{true, false, true}, GlDevice::ChildWindow},   // Wine run as on Windows, full screen
        {{true, true, true}, GlDevice::ChildWindow},    // Wine run as on Windows, preview
        {{false, false, true}, GlDevice::ChildWindow},  // the switch changes nothing on Windows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glDeviceFor(c.run), c.expected)
            << "wine " << c.run.underWine << " preview " << c.run.preview << " forced "
            << c.run.windowsWayForced;
    }
}

} // namespace

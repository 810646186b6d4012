// F5 when the screenshot's pixel buffer cannot be allocated on any machine (a screen of 10^8 by
// 10^9 pixels, 3 x 10^17 bytes): no file anywhere, one number used, and the saver goes on.
#include "platform/headless/egl_context.h"
#include "platform/platform.h"
#include "saver/host/screen_info.h"
#include "saver/host/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> screenshotsIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.rfind("ksv_screenshot_", 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

TEST(ScreenshotAllocation, APictureNoMemoryHoldsLeavesNoFileUsesOneNumberAndStaysInItsFolder) {
    HeadlessGlContext context;
    ASSERT_TRUE(context.create(8, 8));
    const fs::path startedIn = fs::path(testing::TempDir()) / "screenshot-allocation";
    fs::create_directories(startedIn);
    std::string program;
    ASSERT_TRUE(platformProgramFilePath(program));
    const fs::path programFolder = fs::path(program).parent_path();
    const std::set<std::string> besideBefore = screenshotsIn(programFolder);

    constexpr int kWidth = 100000000;
    constexpr int kHeight = 1000000000;
    const fs::path direct = startedIn / "ksv_screenshot_direct.bmp";
    EXPECT_EQ(writeScreenshotBmp(kWidth, kHeight, direct.c_str()), ScreenshotWrite::NoPixelBuffer);
    EXPECT_FALSE(fs::exists(direct));

    // The names a search from 0 finds beside the program: the shot takes the first.
    fs::current_path(programFolder);
    resetScreenshotCounter();
    nextFreeScreenshotName();
    const std::string second = nextFreeScreenshotName();
    resetScreenshotCounter();

    fs::current_path(startedIn);
    const ScreenInfo saved = screenInfo;
    screenInfo.screenWidth = kWidth;
    screenInfo.screenHeight = kHeight;
    takeScreenshot();
    screenInfo = saved;

    EXPECT_EQ(fs::current_path(), programFolder); // no second try elsewhere
    EXPECT_EQ(nextFreeScreenshotName(), second);
    EXPECT_EQ(screenshotsIn(programFolder), besideBefore);
    EXPECT_TRUE(screenshotsIn(startedIn).empty());
    fs::current_path(testing::TempDir());
    fs::remove_all(startedIn);
}

} // namespace

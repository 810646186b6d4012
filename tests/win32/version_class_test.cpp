// The Windows version class behind the F1/F key rule, from the numbers GetVersionExA reports.
#include "saver/host/version_class.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsVersionClass, FollowsPlatformReleaseAndBuild) {
    const struct {
        WindowsVersion version;
        int expected;
    } cases[] = {
        {{0, 3, 10, 0}, 1},         // Win32s
        {{1, 4, 0, 950}, 2},        // Windows 95
        {{1, 4, 0, 1000}, 2},       // the last build of class 2
        {{1, 4, 0, 1001}, 3},       // Windows 95 OSR2
        {{1, 4, 0, 0x04001111}, 3}, // only the low 16 bits of the build count
        {{1, 4, 0, 0x040003e8}, 2}, // 1000 in the low word
        {{1, 3, 95, 2000}, 3},      // major below 4 goes with the 95 classes
        {{1, 4, 10, 1998}, 4},      // Windows 98
        {{1, 4, 90, 3000}, 5},      // Windows Me
        {{2, 4, 0, 1381}, 6},       // NT 4
        {{2, 5, 0, 2195}, 7},       // 2000
        {{2, 5, 1, 2600}, 8},       // XP
        {{2, 10, 0, 19045}, 7},     // 10 and later: minor 0
        {{2, 6, 1, 7601}, 8},       // 7: minor 1 again
        {{3, 10, 0, 0}, 0},         // an unknown platform
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowsVersionClass(c.version), c.expected)
            << c.version.platformId << " " << c.version.major << "." << c.version.minor << " "
            << c.version.build;
    }
}

} // namespace

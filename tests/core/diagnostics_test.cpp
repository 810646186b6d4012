/*
 * Drives the fatal-error helpers down both paths. The death tests run a failing call in a child
 * process and match its exit status and error text, while passing calls must simply return to the
 * test.
 */
#include "platform/platform.h"
#include "saver/host/diagnostics.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckApiDeathTest, ZeroResultReportsTheCallAndErrorAndExitsWithOne) {
    // The error code is set inside the tested statement, so the child process has it when checkApi
    // builds the message.
    EXPECT_EXIT(
        {
            platformSetLastError(1400);
            checkApi(0, "CreateWindow");
        },
        ::testing::ExitedWithCode(1), "Kestrova: CreateWindow failed: Error 1400\\.");
    EXPECT_EXIT(checkApi(nullptr, "wglCreateContext"), ::testing::ExitedWithCode(1),
                "wglCreateContext failed");
}

TEST(CheckApi, NonZeroResultsReturnWithoutEffect) {
    int object = 0;
    checkApi(1, "RegisterClass");
    // Only zero and null count as failure: a negative result passes.
    checkApi(-1, "RegisterClass");
    checkApi(&object, "CreateWindow");
    SUCCEED();
}

TEST(AssertFailedDeathTest, EndsWithStatusOneWithOrWithoutAMessage) {
    EXPECT_EXIT(assertFailed("DIE", "camera3d", 12), ::testing::ExitedWithCode(1), "");
    // Null strings must still lead to the exit with status one, not to a crash.
    EXPECT_EXIT(assertFailed(nullptr, nullptr, 0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(KESTROVA_DIE(), ::testing::ExitedWithCode(1), "");
}

TEST(SourceFileStem, DropsFolderAndExtension) {
    char buffer[64];
    EXPECT_STREQ(sourceFileStem("/a/b/camera3d.cpp", buffer, sizeof buffer), "camera3d");
    EXPECT_STREQ(sourceFileStem("c:\\x\\sun.cpp", buffer, sizeof buffer), "sun");
    EXPECT_STREQ(sourceFileStem("plain", buffer, sizeof buffer), "plain");
}

} // namespace

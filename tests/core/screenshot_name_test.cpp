/*
 * Checks the two halves of saving a screenshot: choosing a file name and building the BMP header.
 * The name tests run in a temporary current folder, since the names are relative and depend on
 * which files exist there, and on a counter that lives on between calls. The header tests need no
 * folder; they decode fields from the returned bytes.
 */
#include "saver/host/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A fresh empty folder made current for one test, and the previous folder given back after.
class ScreenshotFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/kestrova-shots-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp replaces the X characters in the array itself, so the name is copied only after
        // the call.
        folder_ = pattern;
        std::filesystem::current_path(folder_);
        // The counter outlives a test; without the reset the numbering would go on from the test
        // before.
        resetScreenshotCounter();
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted, so its current folder stays valid.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // The temporary stream closes at the end of the statement, so the file exists once touch
    // returns.
    static void touch(const std::string& name) { std::ofstream(name) << "x"; }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

TEST_F(ScreenshotFolder, NumbersStartAtZeroAndFollowEachOther) {
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_000.bmp");
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_001.bmp");
}

TEST_F(ScreenshotFolder, ExistingFilesAreSkippedAndAFileMadeLaterToo) {
    for (const char* name :
         {"ksv_screenshot_000.bmp", "ksv_screenshot_001.bmp", "ksv_screenshot_002.bmp"}) {
        touch(name);
    }
    const std::string first = nextFreeScreenshotName();
    EXPECT_EQ(first, "ksv_screenshot_003.bmp");
    touch(first);
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_004.bmp");
    // 005 appears after 004 was handed out, so the name must be checked against the disk on each
    // call, not from one early scan.
    touch("ksv_screenshot_005.bmp");
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_006.bmp");
}

TEST_F(ScreenshotFolder, AFreedNumberIsNotTakenAgainAndFourDigitsFollow999) {
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_000.bmp"); // never written
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_001.bmp");
    // Uses up 002 to 999 without creating files: the counter alone moves the number on. Three
    // digits are a minimum width, so 1000 follows.
    for (int i = 2; i < 1000; ++i) {
        nextFreeScreenshotName();
    }
    EXPECT_EQ(nextFreeScreenshotName(), "ksv_screenshot_1000.bmp");
}

uint32_t readLittleEndian(const std::array<uint8_t, 54>& header, int offset, int bytes) {
    uint32_t value = 0;
    // Starts at the highest byte: 0x42 followed by 0x4D reads as 0x4D42.
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | header[static_cast<size_t>(offset + i)];
    }
    return value;
}

TEST(ScreenshotHeader, FieldsFollowTheTableForWidthsWithAndWithoutFiller) {
    struct Case {
        int32_t width, height, rowBytes;
    };
    // A row takes 3 bytes a pixel, rounded up to a multiple of 4: width 1366 needs 4098 and gets
    // 4100, while 1024 needs exactly 3072 and gets no filler.
    for (const Case c : {Case{1024, 768, 3072}, Case{1366, 768, 4100}, Case{1, 1, 4},
                         Case{3, 2, 12}, Case{5, 3, 16}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(screenshotRowBytes(c.width), c.rowBytes);
        const auto header = screenshotBmpHeader(c.width, c.height);
        // Filler counts towards the image size. The pixels start at 54, after a 14-byte file
        // header and a 40-byte info header, so the file size is 54 more than this.
        const uint32_t image = static_cast<uint32_t>(c.rowBytes * c.height);
        const struct {
            int offset, bytes;
            uint32_t value;
        } fields[] = {{0, 2, 0x4D42},
                      {2, 4, 54 + image},
                      {6, 2, 0},
                      {8, 2, 0},
                      {10, 4, 54},
                      {14, 4, 40},
                      {18, 4, static_cast<uint32_t>(c.width)},
                      {22, 4, static_cast<uint32_t>(c.height)},
                      {26, 2, 1},
                      {28, 2, 24},
                      {30, 4, 0},
                      {34, 4, image},
                      {38, 4, 0},
                      {42, 4, 0},
                      {46, 4, 0},
                      {50, 4, 0}};
        for (const auto& field : fields) {
            EXPECT_EQ(readLittleEndian(header, field.offset, field.bytes), field.value)
                << "offset " << field.offset;
        }
    }
}

} // namespace

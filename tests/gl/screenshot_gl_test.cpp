// Screenshots of a real framebuffer: a known picture drawn, written as BMP, and the file compared
// byte by byte with the picture and with what a standard image reader makes of it.
#include "common/program_folder.h"
#include "platform/headless/egl_context.h"
#include "saver/host/screen_info.h"
#include "saver/host/screenshot.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stream buffer iterators take the raw bytes, white space included. A file that cannot be opened
// gives an empty vector, which the callers' size checks catch.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills the framebuffer with random RGB pixels and returns them, bottom row first.
std::vector<unsigned char> drawNoise(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // Seeded from the size, so a given size always draws the same picture and a failure can be
    // repeated.
    std::mt19937 random(width * 31 + height);
    for (unsigned char& byte : rgb) {
        byte = static_cast<unsigned char>(random());
    }
    // With both matrices at identity, the raster position (-1, -1) below is the lower left corner
    // of the viewport, and glDrawPixels fills upwards from there.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending or texturing would change the pixels on their way in, and the test compares exact
    // bytes.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The rows in rgb are packed without gaps. With GL's default alignment of 4, a row of 5 pixels
    // (15 bytes) would be read as 16, and each later row would start further off.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(-1.0F, -1.0F);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glFinish();
    return rgb;
}

class ScreenshotGl : public ::testing::TestWithParam<int> {};

TEST_P(ScreenshotGl, FileHoldsTheFramebufferBottomRowFirstInBlueGreenRedWithZeroFiller) {
    const int width = GetParam();
    const int height = 9;
    HeadlessGlContext context;
    ASSERT_TRUE(context.create(width, height));
    const std::vector<unsigned char> drawn = drawNoise(width, height);
    std::vector<unsigned char> readBack(drawn.size()); // top row first
    context.readRgb(readBack.data());

    const std::string path = testing::TempDir() + "shot_" + std::to_string(width) + ".bmp";
    ASSERT_EQ(writeScreenshotBmp(width, height, path.c_str()), ScreenshotWrite::Written);
    const std::vector<unsigned char> file = readFile(path);
    const size_t rowBytes = static_cast<size_t>(screenshotRowBytes(width));
    // The pixel rows start at byte 54, so width 5 must give 54 + 16 * 9 = 198 bytes. The loops
    // below index the file by this layout, so a wrong size has to end the test here.
    ASSERT_EQ(file.size(), 54 + rowBytes * height);
    const auto header = screenshotBmpHeader(width, height);
    // The expected header comes from the saver's own function, so this shows only that it was
    // written unchanged; the outside reader further down has to make sense of its fields.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));

    for (int row = 0; row < height; ++row) { // stored row 0 is the bottom one
        const unsigned char* stored = file.data() + 54 + rowBytes * row;
        for (int x = 0; x < width; ++x) {
            const unsigned char* painted = &drawn[(static_cast<size_t>(row) * width + x) * 3];
            // The read-back starts at the top, so stored row 0 is compared with its row 8.
            const unsigned char* seen =
                &readBack[(static_cast<size_t>(height - 1 - row) * width + x) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                // Index 2 - channel turns RGB into the file's order: stored byte 0 is blue, which
                // is painted byte 2.
                ASSERT_EQ(stored[x * 3 + channel], painted[2 - channel]) << x << "," << row;
                ASSERT_EQ(stored[x * 3 + channel], seen[2 - channel]) << x << "," << row;
            }
        }
        for (size_t filler = static_cast<size_t>(width) * 3; filler < rowBytes; ++filler) {
            EXPECT_EQ(stored[filler], 0) << "row " << row;
        }
    }

    // A standard reader shows it upright: ImageMagick's top-first PPM equals the read-back.
    const std::string ppm = path + ".ppm";
    ASSERT_EQ(std::system(("convert '" + path + "' '" + ppm + "'").c_str()), 0);
    const std::vector<unsigned char> converted = readFile(ppm);
    ASSERT_GE(converted.size(), readBack.size());
    // The PPM begins with a text header, so the pixels are matched from the end of the file, not
    // from a fixed offset.
    EXPECT_TRUE(std::equal(readBack.begin(), readBack.end(),
                           converted.end() - static_cast<long>(readBack.size())));
    std::remove(ppm.c_str());
    std::remove(path.c_str());
}

// BMP rows are filled up to a multiple of 4 bytes. Widths 4, 5, 6 and 7 need 0, 1, 2 and 3 filler
// bytes; 1366 needs 2 (4098 to 4100).
INSTANTIATE_TEST_SUITE_P(RowFillers, ScreenshotGl, ::testing::Values(4, 5, 6, 7, 1366));

TEST(ScreenshotGlFailure, AFileThatCannotBeMadeLeavesNothingAndSaysSo) {
    HeadlessGlContext context;
    ASSERT_TRUE(context.create(8, 8));
    EXPECT_EQ(writeScreenshotBmp(8, 8, "/nonexistent-folder/ksv_screenshot_000.bmp"),
              ScreenshotWrite::NoFile);
}

// The screenshot files in the program's folder, where takeScreenshot writes them.
std::set<std::string> screenshotsBesideTheProgram() {
    std::set<std::string> names;
    // Looks in the current directory, so the caller has to change to the program's folder first.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ksv_screenshot_", 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

TEST(ScreenshotRequests, EveryRequestBeforeTheNextFrameGetsAFileOfItsOwn) {
    HeadlessGlContext context;
    ASSERT_TRUE(context.create(8, 8));
    drawNoise(8, 8);
    screenInfo.screenWidth = 8;
    screenInfo.screenHeight = 8;
    const std::filesystem::path before = std::filesystem::current_path();
    setCurrentDirectoryToProgramFolder();
    // Files from earlier runs may lie here; only names that are not in this set count as made by
    // the test.
    const std::set<std::string> existing = screenshotsBesideTheProgram();

    requestScreenshot(); // F5 twice before the frame ends
    requestScreenshot();
    takeRequestedScreenshot();
    takeRequestedScreenshot(); // the next frame: nothing is left to take

    std::set<std::string> made;
    for (const std::string& name : screenshotsBesideTheProgram()) {
        if (existing.count(name) == 0) {
            made.insert(name);
        }
    }
    EXPECT_EQ(made.size(), 2u);
    for (const std::string& name : made) {
        // A row of 8 pixels is 24 bytes and needs no filler, so each file is 54 + 192 = 246 bytes.
        EXPECT_EQ(std::filesystem::file_size(name), 54u + 24u * 8u) << name;
        std::filesystem::remove(name);
    }
    // Goes back only after the loop above, because the names it measures and removes are relative
    // to the program's folder.
    std::filesystem::current_path(before);
}

} // namespace

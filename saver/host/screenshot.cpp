#include "saver/host/screenshot.h"

#include "common/program_folder.h"
#include "platform/platform.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace {

int screenshotCounter = 0;
int screenshotsRequested = 0; // one file per F5, however many come before the next frame

void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

ScreenshotWrite writeNextScreenshotHere() {
    const std::string name = nextFreeScreenshotName();
    return writeScreenshotBmp(screenInfo.screenWidth, screenInfo.screenHeight, name.c_str());
}

} // namespace

int32_t screenshotRowBytes(int32_t width) {
    return (width * 3 + 3) / 4 * 4;
}

std::array<uint8_t, 54> screenshotBmpHeader(int32_t width, int32_t height) {
    const uint32_t imageSize =
        static_cast<uint32_t>(screenshotRowBytes(width)) * static_cast<uint32_t>(height);
    std::array<uint8_t, 54> header = {};
    header[0] = 'B';
    header[1] = 'M';
    putLittleEndian(&header[2], 54 + imageSize, 4); // file size
    putLittleEndian(&header[10], 54, 4);            // offset of the pixel data
    putLittleEndian(&header[14], 40, 4);            // info header size
    putLittleEndian(&header[18], static_cast<uint32_t>(width), 4);
    putLittleEndian(&header[22], static_cast<uint32_t>(height), 4); // positive: bottom row first
    putLittleEndian(&header[26], 1, 2);                             // planes
    putLittleEndian(&header[28], 24, 2);                            // bits per pixel
    putLittleEndian(&header[34], imageSize, 4); // compression (30) and resolutions stay 0
    return header;
}

std::string nextFreeScreenshotName() {
    for (;;) {
        char name[1000];
        std::snprintf(name, sizeof name, "ksv_screenshot_%03d.bmp", screenshotCounter);
        ++screenshotCounter;
        std::FILE* existing = std::fopen(name, "r");
        if (existing == nullptr) {
            return name;
        }
        std::fclose(existing);
    }
}

void resetScreenshotCounter() {
    screenshotCounter = 0;
}

ScreenshotWrite writeScreenshotBmp(int width, int height, const char* fileName) {
    if (width <= 0 || height <= 0) {
        return ScreenshotWrite::NoPixelBuffer;
    }
    const size_t size =
        static_cast<size_t>(screenshotRowBytes(width)) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size]()); // filler bytes stay 0
    if (!pixels) {
        return ScreenshotWrite::NoPixelBuffer;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "wb"));
    if (!file) {
        return ScreenshotWrite::NoFile;
    }
    // Rows of P bytes, bottom row first, blue-green-red: the BMP layout as it stands.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.get());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    const std::array<uint8_t, 54> header = screenshotBmpHeader(width, height);
    std::fwrite(header.data(), 1, header.size(), file.get());
    std::fwrite(pixels.get(), 1, size, file.get());
    return ScreenshotWrite::Written;
}

void takeScreenshot() {
    std::error_code error;
    const std::filesystem::path before = std::filesystem::current_path(error);
    setCurrentDirectoryToProgramFolder();
    // Only a file that cannot be created here is worth another folder: a picture too large for
    // memory is as large everywhere, and its number stays used.
    if (writeNextScreenshotHere() == ScreenshotWrite::NoFile && !error) {
        // The program's folder may be read-only (an installed program): the folder that was
        // current at the key press takes the file, as if the folder change had failed.
        std::error_code ignored;
        if (std::filesystem::current_path(ignored) != before) {
            std::filesystem::current_path(before, ignored);
            writeNextScreenshotHere();
        }
    }
    platformBeep(BeepKind::Default);
}

void requestScreenshot() {
    ++screenshotsRequested;
}

void takeRequestedScreenshot() {
    for (; screenshotsRequested > 0; --screenshotsRequested) {
        takeScreenshot();
    }
}

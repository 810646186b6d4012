// High-density displays under Wine: the manifest each shipped program carries, read back from its
// resource directory, and the real Kestrova.scr on a Wine prefix at 96 and at 192 DPI, seen
// through its F5 screenshot. Skipped when KESTROVA_WINDOWS_BIN does not name the programs.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/win32/wine_desktop.h"
#include "tests/x11/channel_label.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kStarted = 60000; // ms for a program to come up under Wine, under load
constexpr int kKeyLands = 2000; // ms for a typed key to have its effect
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// ---- The resource directory of a PE file ----

struct Bytes {
    std::string data;
    uint32_t at(size_t offset, int size) const {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) {
            value = value << 8 | static_cast<unsigned char>(data.at(offset + i));
        }
        return value;
    }
};

// The data of the resource of type `type` and id `id` (its first language), or nothing.
std::optional<std::string> peResource(const fs::path& file, uint32_t type, uint32_t id) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const Bytes pe{content.str()};
    try {
        const uint32_t header = pe.at(0x3c, 4);
        if (pe.at(header, 4) != 0x4550) { // "PE\0\0"
            return std::nullopt;
        }
        const uint32_t sections = pe.at(header + 6, 2);
        const uint32_t optionalSize = pe.at(header + 20, 2);
        const uint32_t optional = header + 24;
        const bool plus = pe.at(optional, 2) == 0x20b; // PE32+
        const uint32_t resourceRva = pe.at(optional + (plus ? 112 : 96) + 2 * 8, 4);
        // File offset of a relative virtual address, through the section table.
        const auto offsetOf = [&](uint32_t rva) -> std::optional<uint32_t> {
            for (uint32_t i = 0; i < sections; ++i) {
                const uint32_t entry = optional + optionalSize + i * 40;
                const uint32_t start = pe.at(entry + 12, 4);
                const uint32_t size = std::max(pe.at(entry + 8, 4), pe.at(entry + 16, 4));
                if (rva >= start && rva < start + size) {
                    return rva - start + pe.at(entry + 20, 4);
                }
            }
            return std::nullopt;
        };
        const std::optional<uint32_t> root = offsetOf(resourceRva);
        if (resourceRva == 0 || !root) {
            return std::nullopt;
        }
        // One level of the tree: the entry with this id (0: the first), as an offset from the
        // root; the high bit marks a subdirectory.
        const auto find = [&](uint32_t directory, uint32_t wanted) -> std::optional<uint32_t> {
            const uint32_t named = pe.at(*root + directory + 12, 2);
            const uint32_t numbered = pe.at(*root + directory + 14, 2);
            for (uint32_t i = 0; i < named + numbered; ++i) {
                const uint32_t entry = *root + directory + 16 + i * 8;
                const uint32_t name = pe.at(entry, 4);
                if (wanted == 0 || ((name & 0x80000000u) == 0 && name == wanted)) {
                    return pe.at(entry + 4, 4);
                }
            }
            return std::nullopt;
        };
        const std::optional<uint32_t> types = find(0, type);
        const std::optional<uint32_t> ids = types ? find(*types & 0x7fffffffu, id) : std::nullopt;
        const std::optional<uint32_t> language = ids ? find(*ids & 0x7fffffffu, 0) : std::nullopt;
        if (!language || (*language & 0x80000000u) != 0) {
            return std::nullopt;
        }
        const std::optional<uint32_t> data = offsetOf(pe.at(*root + *language, 4));
        if (!data) {
            return std::nullopt;
        }
        return pe.data.substr(*data, pe.at(*root + *language + 4, 4));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

// Whitespace runs as one blank, so that the checks do not depend on how the text is laid out.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!blank || (!out.empty() && out.back() != ' ')) {
            out += blank ? ' ' : c;
        }
    }
    return out;
}

TEST(WindowsManifest, EveryProgramCarriesOneThatAsksForPerMonitorScaleAndVisualStyles) {
    const std::string bin = WineDesktop::windowsPrograms();
    if (bin.empty()) {
        GTEST_SKIP() << "KESTROVA_WINDOWS_BIN is not set (scripts/windows-test.sh sets it)";
    }
    const char* expected[] = {
        // Per monitor, version 2 first, then the first version; system-aware before Windows 8.1.
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
        "PerMonitorV2, PerMonitor</dpiAwareness>",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
        "</dpiAware>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        "<requestedExecutionLevel level=\"asInvoker\"",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
    };
    for (const char* program : {"Kestrova.scr", "weblaunch.exe", "saverconfig.exe"}) {
        SCOPED_TRACE(program);
        const std::optional<std::string> manifest = peResource(fs::path(bin) / program, 24, 1);
        ASSERT_TRUE(manifest.has_value()) << "no resource of type 24 with id 1";
        const std::string text = squeezed(*manifest);
        EXPECT_EQ(text.rfind("<?xml", 0), 0U) << text.substr(0, 40);
        for (const char* part : expected) {
            EXPECT_NE(text.find(part), std::string::npos) << part;
        }
    }
}

// ---- The saver at 96 and 192 DPI ----

// The screenshot as 0xRRGGBB pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

std::optional<Picture> readBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const Bytes bmp{content.str()};
    if (bmp.data.size() < 54 || bmp.at(0, 2) != 0x4d42 || bmp.at(28, 2) != 24) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(bmp.at(18, 4));
    picture.height = static_cast<int>(bmp.at(22, 4));
    const size_t row = (static_cast<size_t>(picture.width) * 3 + 3) / 4 * 4;
    if (bmp.data.size() != 54 + row * picture.height) {
        return std::nullopt;
    }
    for (int y = 0; y < picture.height; ++y) {
        const size_t start = 54 + row * (picture.height - 1 - y); // stored bottom row first
        for (int x = 0; x < picture.width; ++x) {
            const size_t at = start + static_cast<size_t>(x) * 3;
            picture.rgb.push_back(bmp.at(at + 2, 1) << 16 | bmp.at(at + 1, 1) << 8 | bmp.at(at, 1));
        }
    }
    return picture;
}

LabelCrop channelLabelOf(const Picture& picture) {
    return channelLabel(picture.width, picture.height,
                        [&](int x, int y) { return picture.at(x, y); });
}

// Whether the scene is still held back behind the log: the left half of the bottom line, where
// the feed label and stars come once it has finished, is black.
bool sceneHeldBack(const Picture& picture) {
    for (int y = picture.height * 10 / 11; y < picture.height; ++y) {
        for (int x = 0; x < picture.width / 2; ++x) {
            if (picture.at(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The channel label at 96 DPI on this 800 x 600 screen before text could be scaled.
constexpr uint64_t kUnscaledLabelChecksum = 0x37d8b3519de1d2a7ULL;

// The labels move to the top line in minutes 0, 15, 30 and 45 of the local time. A run that would
// start in such a minute or the one before waits until it has passed, so that its screenshot
// finds the channel label on the bottom line.
void waitForABottomLineMinute() {
    for (;;) {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        const int minute = local != nullptr ? local->tm_min % 15 : 5;
        if (minute != 14 && minute != 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
    }
}

class WineTextScale : public ::testing::Test {
  protected:
    void SetUp() override {
        if (WineDesktop::windowsPrograms().empty()) {
            GTEST_SKIP() << "KESTROVA_WINDOWS_BIN is not set (scripts/windows-test.sh sets it)";
        }
        ASSERT_TRUE(wine.ready()) << "Xvfb or the Wine prefix could not be made";
    }
    void TearDown() override {
        if (!WineDesktop::windowsPrograms().empty()) {
            useDpi(96);
        }
    }

    // The prefix's display density, where Wine reads it at each program's start.
    void useDpi(uint32_t dpi) {
        for (const char* key : {"HKCU\\Control Panel\\Desktop",
                                "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\"
                                "Software\\Fonts"}) {
            EXPECT_EQ(wine.run({"wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                "/d", std::to_string(dpi), "/f"}),
                      0);
        }
    }

    // A full-screen run's first screenshot taken while the connection log still holds the scene
    // back (a run whose log ends before it is tried again); the saver is ended with a key.
    std::optional<Picture> screenshotDuringTheLog() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            wine.deleteSaverKey(); // the log, and the notes of a first start
            waitForABottomLineMinute();
            const std::string shot = wine.programFolder() + "/ksv_screenshot_000.bmp";
            fs::remove(shot);
            ChildProcess saver;
            if (!wine.start(saver, {"Kestrova.scr", "/s"})) {
                return std::nullopt;
            }
            Window window = None;
            eventually([&] { return (window = wine.windowTitled("Screen Saver")) != None; },
                       kStarted);
            if (window == None) {
                return std::nullopt;
            }
            std::optional<Picture> picture;
            eventually(
                [&] {
                    wine.typeKey(window, "F5");
                    return eventually([&] { return (picture = readBmp(shot)).has_value(); },
                                      kKeyLands);
                },
                kStarted);
            eventually(
                [&] {
                    wine.typeKey(window, "a");
                    return saver.waitExit(kKeyLands).has_value();
                },
                kStarted);
            if (picture && sceneHeldBack(*picture)) {
                return picture;
            }
        }
        return std::nullopt;
    }

    WineDesktop& wine = WineDesktop::get();
};

TEST_F(WineTextScale, At192DpiTheScreenshotFillsTheScreenAndTheTextIsTwiceAsLargeAndSharp) {
    useDpi(96);
    const std::optional<Picture> unscaled = screenshotDuringTheLog();
    ASSERT_TRUE(unscaled.has_value());
    EXPECT_EQ(unscaled->width, kScreenWidth);
    EXPECT_EQ(unscaled->height, kScreenHeight);
    const LabelCrop label = channelLabelOf(*unscaled);
    ASSERT_GT(label.width, 0);
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(checksum(label)));
    // At 96 DPI the label is as it always was.
    EXPECT_EQ(checksum(label), kUnscaledLabelChecksum)
        << "the label at (" << label.left << ", " << label.top << "), " << label.width << " x "
        << label.height << ", hashes to " << text;

    useDpi(192);
    const std::optional<Picture> scaled = screenshotDuringTheLog();
    ASSERT_TRUE(scaled.has_value());
    // The whole physical screen, not the half a program unaware of the scale would be shown.
    EXPECT_EQ(scaled->width, kScreenWidth);
    EXPECT_EQ(scaled->height, kScreenHeight);
    const LabelCrop doubled = channelLabelOf(*scaled);
    EXPECT_EQ(doubled.width, 2 * label.width);
    EXPECT_EQ(doubled.height, 2 * label.height);    // the capitals twice as tall
    EXPECT_EQ(pixelsNotDoubled(doubled, label), 0); // every font pixel a sharp 2 x 2 square
    EXPECT_LE(doubled.left + doubled.width, kScreenWidth);
}

} // namespace

// Frames of kestrova-render at fixed seeds against checksums of the same frames drawn before text
// could be scaled: at text scale 1 (the default, and asked for) not one pixel may change. The runs
// cover the connection log, the frame-rate readout, the performance note, both labels over the
// scene, small windows and the preview title. The checksums hold for this machine's Mesa; a new
// Mesa may round differently and then asks for new ones from a build of the older text code.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RenderRun {
    const char* name;
    const char* arguments;
    uint64_t checksum; // of every frame written, in order
};

// The settings file each run starts from: frame rate shown, first start (hardware notes shown).
void writeSettings(const fs::path& configHome) {
    fs::create_directories(configHome / "Tavrenith");
    std::ofstream(configHome / "Tavrenith" / "Kestrova.reg")
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\r\n"
           "\"VideoHz\"=dword:00000001\r\n";
}

uint64_t fnv1a(uint64_t hash, const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

bool readRgb(const fs::path& path, std::vector<unsigned char>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Renders into a fresh folder and returns the checksum of the decoded frames; 0 on failure.
uint64_t renderChecksum(const std::string& arguments, const fs::path& top, int& frames) {
    fs::remove_all(top);
    writeSettings(top / "config");
    const std::string command = "XDG_CONFIG_HOME='" + (top / "config").string() + "' TZ=UTC " +
                                KESTROVA_RENDER + " " + arguments + " --out '" +
                                (top / "frames").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return 0;
    }
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(top / "frames")) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    uint64_t hash = 0xcbf29ce484222325ULL;
    std::vector<unsigned char> rgb;
    for (const fs::path& path : paths) {
        if (!readRgb(path, rgb)) {
            return 0;
        }
        hash = fnv1a(hash, rgb.data(), rgb.size());
    }
    frames = static_cast<int>(paths.size());
    return hash;
}

constexpr RenderRun kRuns[] = {
    {"log640", "--size 640x480 --seed 4 --frames 300 --every 60", 0xd6e0d084e932e5baULL},
    {"log320", "--size 320x240 --seed 4 --frames 300 --every 100", 0x083338d53f911497ULL},
    {"log160", "--size 160x120 --seed 4 --frames 200 --every 100", 0x14a1d887594258f1ULL},
    {"log1280", "--size 1280x720 --seed 7 --frames 200 --every 100", 0x7c5917a0d4bb64ccULL},
    {"scene640", "--size 640x480 --seed 4 --skip-connection --frames 20 --every 10", 0x3cf4076754d10217ULL},
    {"preview320", "--size 320x240 --seed 4 --preview --frames 2", 0x85a3956013486125ULL},
    {"preview152", "--size 152x112 --seed 4 --preview --frames 2", 0x043cc9204ae4e325ULL},
};

class TextFrames : public ::testing::TestWithParam<RenderRun> {};

TEST_P(TextFrames, AtScaleOneEveryPixelIsAsBefore) {
    const RenderRun& run = GetParam();
    const fs::path top = fs::temp_directory_path() / ("kestrova-text-frames-" +
                                                      std::to_string(getpid()) + "-" + run.name);
    for (const char* scale : {"", " --text-scale 1"}) {
        SCOPED_TRACE(std::string(run.arguments) + scale);
        int frames = 0;
        const uint64_t checksum = renderChecksum(std::string(run.arguments) + scale, top, frames);
        EXPECT_GT(frames, 0);
        char text[24];
        std::snprintf(text, sizeof text, "0x%016" PRIx64, checksum);
        EXPECT_EQ(checksum, run.checksum) << run.name << " frames hash to " << text;
    }
    fs::remove_all(top);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, TextFrames, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

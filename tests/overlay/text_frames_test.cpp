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

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first
    bool lit(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

bool readFrame(const fs::path& path, Frame& frame) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Runs kestrova-render into a fresh folder under `top`, from a fresh settings file, and reads
// back the frames it wrote, in order. Empty when it fails.
std::vector<Frame> render(const std::string& arguments, const fs::path& top) {
    fs::remove_all(top);
    writeSettings(top / "config");
    const std::string command = "XDG_CONFIG_HOME='" + (top / "config").string() + "' TZ=UTC " +
                                KESTROVA_RENDER + " " + arguments + " --out '" +
                                (top / "frames").string() + "' >/dev/null 2>&1";
    std::vector<Frame> frames;
    if (std::system(command.c_str()) != 0) {
        return frames;
    }
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(top / "frames")) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        Frame frame;
        if (!readFrame(path, frame)) {
            return {};
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

uint64_t checksum(const std::vector<Frame>& frames) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const Frame& frame : frames) {
        hash = fnv1a(hash, frame.rgb.data(), frame.rgb.size());
    }
    return hash;
}

fs::path scratchFolder(const std::string& name) {
    return fs::temp_directory_path() /
           ("kestrova-text-frames-" + std::to_string(getpid()) + "-" + name);
}

constexpr RenderRun kRuns[] = {
    {"log640", "--size 640x480 --seed 4 --frames 300 --every 60", 0xd6e0d084e932e5baULL},
    {"log320", "--size 320x240 --seed 4 --frames 300 --every 100", 0x083338d53f911497ULL},
    {"log160", "--size 160x120 --seed 4 --frames 200 --every 100", 0x14a1d887594258f1ULL},
    {"log1280", "--size 1280x720 --seed 7 --frames 200 --every 100", 0x7c5917a0d4bb64ccULL},
    {"scene640", "--size 640x480 --seed 4 --skip-connection --frames 20 --every 10",
     0x3cf4076754d10217ULL},
    {"preview320", "--size 320x240 --seed 4 --preview --frames 2", 0x85a3956013486125ULL},
    {"preview152", "--size 152x112 --seed 4 --preview --frames 2", 0x043cc9204ae4e325ULL},
};

class TextFrames : public ::testing::TestWithParam<RenderRun> {};

TEST_P(TextFrames, AtScaleOneEveryPixelIsAsBefore) {
    const RenderRun& run = GetParam();
    const fs::path top = scratchFolder(run.name);
    for (const char* scale : {"", " --text-scale 1"}) {
        SCOPED_TRACE(std::string(run.arguments) + scale);
        const std::vector<Frame> frames = render(std::string(run.arguments) + scale, top);
        ASSERT_FALSE(frames.empty());
        const uint64_t sum = checksum(frames);
        char text[24];
        std::snprintf(text, sizeof text, "0x%016" PRIx64, sum);
        EXPECT_EQ(sum, run.checksum) << run.name << " frames hash to " << text;
    }
    fs::remove_all(top);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, TextFrames, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The lit pixels' bounding box within a region (fractions of the frame), during the connection
// log, where the scene is still black.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box litBox(const Frame& frame, double x0, double y0, double x1, double y1) {
    Box box{frame.width, frame.height, -1, -1};
    for (int y = static_cast<int>(y0 * frame.height); y < static_cast<int>(y1 * frame.height);
         ++y) {
        for (int x = static_cast<int>(x0 * frame.width); x < static_cast<int>(x1 * frame.width);
             ++x) {
            if (frame.lit(x, y)) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

struct ScaledPair {
    const char* name;
    const char* unscaled; // --size of the run at text scale 1
    const char* scaled;   // twice as large each way, at text scale 2
};

class ScaledText : public ::testing::TestWithParam<ScaledPair> {};

// A window twice as large each way at text scale 2 shows the same text at the same fractions, each
// font pixel now a square of 2 x 2 screen pixels of exactly its colour: twice the size and as
// sharp.
TEST_P(ScaledText, IsTheUnscaledTextWithEveryPixelDoubled) {
    const ScaledPair& pair = GetParam();
    const std::string common = " --seed 4 --frames 60 --every 60";
    const std::vector<Frame> small = render(std::string("--size ") + pair.unscaled + common,
                                            scratchFolder(std::string(pair.name) + "-small"));
    const std::vector<Frame> large =
        render(std::string("--size ") + pair.scaled + common + " --text-scale 2",
               scratchFolder(std::string(pair.name) + "-large"));
    ASSERT_EQ(small.size(), 1U);
    ASSERT_EQ(large.size(), 1U);
    const struct {
        const char* text;
        double x0, y0, x1, y1;
    } regions[] = {
        {"channel label", 0.5, 0.9, 1.0, 1.0},
        {"performance note", 0.0, 0.77, 1.0, 0.86},
        {"frame rate", 0.9, 0.0, 1.0, 0.035},
    };
    for (const auto& r : regions) {
        SCOPED_TRACE(r.text);
        const Box one = litBox(small[0], r.x0, r.y0, r.x1, r.y1);
        const Box two = litBox(large[0], r.x0, r.y0, r.x1, r.y1);
        ASSERT_GT(one.width(), 0);
        EXPECT_GE(one.height(), 8); // capitals are 8 font pixels tall
        EXPECT_EQ(two.width(), 2 * one.width());
        EXPECT_EQ(two.height(), 2 * one.height());
        // Inside the window with the margins the fractions give.
        EXPECT_LE(two.right, large[0].width - 1);
        EXPECT_LE(two.bottom, large[0].height - 1);
        int differing = 0;
        for (int y = 0; y < two.height() && y / 2 < one.height(); ++y) {
            for (int x = 0; x < two.width() && x / 2 < one.width(); ++x) {
                const unsigned char* doubled = large[0].at(two.left + x, two.top + y);
                const unsigned char* original = small[0].at(one.left + x / 2, one.top + y / 2);
                differing += std::equal(doubled, doubled + 3, original) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }
    fs::remove_all(scratchFolder(std::string(pair.name) + "-small"));
    fs::remove_all(scratchFolder(std::string(pair.name) + "-large"));
}

constexpr ScaledPair kScaledPairs[] = {
    {"to1280x960", "640x480", "1280x960"},
    {"to3840x2160", "1920x1080", "3840x2160"},
};

INSTANTIATE_TEST_SUITE_P(TwiceAsLarge, ScaledText, ::testing::ValuesIn(kScaledPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// A preview too small for its title at the screen's scale keeps the title as it always was.
TEST(SmallPreview, DrawsItsTitleAtScaleOneWhateverTheScreenAsks) {
    const RenderRun& preview = kRuns[std::size(kRuns) - 1];
    ASSERT_STREQ(preview.name, "preview152");
    const fs::path top = scratchFolder("small-preview");
    const std::vector<Frame> frames =
        render(std::string(preview.arguments) + " --text-scale 2", top);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(checksum(frames), preview.checksum);
    fs::remove_all(top);
}

} // namespace

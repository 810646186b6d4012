/*
 * Produces the picture a capture should show and measures how far the capture is from it.
 * renderedFrame runs the offscreen renderer and reads back its PNG, compare reduces two pictures
 * to a Difference, and sameFrame decides whether that difference is mere rounding.
 */
#include "tests/wayland/picture_match.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

const char kSameTextSettings[] = "\"IPResFailures\"=dword:000003b3\n\"UCS\"=dword:00000064\n";

Difference compare(const Capture& shown, const Capture& expected) {
    Difference difference;
    // Pictures of different sizes cannot be compared pixel by pixel; the step of 255 makes
    // sameFrame refuse them.
    if (shown.rgb.size() != expected.rgb.size()) {
        return {static_cast<int>(expected.rgb.size()), 255};
    }
    for (size_t i = 0; i < shown.rgb.size(); ++i) {
        int step = 0;
        // Blue, green and red in turn. A pixel counts once, however many of its channels differ.
        for (const int shift : {0, 8, 16}) {
            const int a = static_cast<int>(shown.rgb[i] >> shift & 0xff);
            const int b = static_cast<int>(expected.rgb[i] >> shift & 0xff);
            step = std::max(step, std::abs(a - b));
        }
        difference.pixels += step > 0 ? 1 : 0;
        difference.largestStep = std::max(difference.largestStep, step);
    }
    return difference;
}

bool sameFrame(const Difference& difference, const Capture& expected) {
    // Fewer than one pixel in 50 may differ: of 1280 x 480 = 614400 pixels, at most 12287. Being
    // strict, the comparison also refuses two empty captures.
    return difference.largestStep <= 2 &&
           difference.pixels * 50 < static_cast<int>(expected.rgb.size());
}

Capture renderedFrame(const std::string& folder, int width, int height, int frames, int textScale) {
    const std::string config = folder + "/render-config";
    std::filesystem::create_directories(config + "/Tavrenith");
    std::ofstream(config + "/Tavrenith/Kestrova.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
        << kSameTextSettings;
    const std::string out = folder + "/frames";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ChildProcess render;
    if (!render.start({KESTROVA_RENDER, "--size", size, "--frames", std::to_string(frames),
                       "--every", std::to_string(frames), "--frame-seconds", "0.04", "--seed", "0",
                       "--text-scale", std::to_string(textScale), "--out", out},
                      {"XDG_CONFIG_HOME=" + config}, folder + "/render.err",
                      folder + "/render.out") ||
        render.waitExit(60000) != 0) {
        // A render that runs out of time ends here too, since an empty result of waitExit is not
        // equal to 0.
        return {};
    }
    char name[32];
    // For 25 frames this is /frame_00025.png, the last frame rendered.
    std::snprintf(name, sizeof name, "/frame_%05d.png", frames);
    return readPng(out + name);
}

// One headless GL context for a whole test program (800 x 600), current on the main thread from
// before the first test to after the last, plus helpers to read pixels and textures back.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// The frame buffer as RGB, top row first.
struct Frame {
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return rgb.data() + (static_cast<size_t>(y) * kWindowWidth + x) * 3;
    }
    int brightest(int x, int y) const;
    bool operator==(const Frame& other) const { return rgb == other.rgb; }
};

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Frame grabFrame();
// The smallest box around all pixels brighter than `threshold` in any channel.
Box litBox(const Frame& frame, int threshold = 8);
// Clears to black and sets the blend state the saver runs with (additive, alpha test, culling).
void resetDrawingState();
// Level `level` of the bound 2-D texture, `channels` 3 (RGB) or 4 (RGBA), rows bottom first.
std::vector<unsigned char> readBoundTexture(int level, int channels);
int boundTextureWidth(int level);
// Runs an overlay draw with a projection set up and the model-view selected, then expects the
// projection to be selected, its matrix unchanged and texturing off again.
void expectOverlayDrawLeavesProjectionSelectedAndUnchanged(const std::function<void()>& draw);

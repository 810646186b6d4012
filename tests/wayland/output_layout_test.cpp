// The virtual screen of the outputs as a compositor lays them out: its pixels, the primary output,
// and each output's rectangle of the one picture.
#include "platform/wayland/output_layout.h"

#include <gtest/gtest.h>

namespace {

// Feeds lists of outputs to virtualScreenOf and checks the size, scale and primary of the
// resulting screen, then passes that screen with each output to pictureRect. Places are given in
// the compositor's logical units, the expected sizes and rectangles in pixels at the largest scale
// among the configured outputs. Entries of `rects` match `outputs` by index, so an output that is
// left out still needs a placeholder there.
struct LayoutCase {
    const char* what;
    std::vector<OutputPlace> outputs;
    int width;
    int height;
    double scale;
    int primary;
    std::vector<PixelRect> rects; // of each output, in order
};

TEST(OutputLayout, TheVirtualScreenCoversEveryOutputAtTheDensestOnesPixels) {
    // In the laptop case the logical area is 1920 x 720, which at scale 2 gives 3840 x 1440, and
    // the place 1280, 360 becomes 2560, 720. At 150 % the shared edge 683 * 1.5 = 1024.5 rounds to
    // 1025 and the right edge is 2049, so the widths are 1025 and 1024 with no gap between them.
    // An output at x = -1280 shifts all the others right by 1280.
    const std::vector<LayoutCase> cases = {
        {"one output", {{0, 0, 640, 360, 1}}, 640, 360, 1, 0, {{0, 0, 640, 360}}},
        {"side by side",
         {{0, 0, 320, 240, 1}, {320, 0, 320, 240, 1}},
         640,
         240,
         1,
         0,
         {{0, 0, 320, 240}, {320, 0, 320, 240}}},
        {"a laptop at 200 % beside a monitor at 100 %, lower down",
         {{0, 0, 1280, 720, 1}, {1280, 360, 640, 360, 2}},
         3840,
         1440,
         2,
         0,
         {{0, 0, 2560, 1440}, {2560, 720, 1280, 720}}},
        {"the primary is the output at the top-left corner, not the first listed",
         {{1920, 0, 1920, 1080, 1}, {0, 0, 1920, 1080, 1}},
         3840,
         1080,
         1,
         1,
         {{1920, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
        {"left of the origin",
         {{0, 0, 1920, 1080, 1}, {-1280, 0, 1280, 1024, 1}},
         3200,
         1080,
         1,
         1,
         {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}}},
        {"no output at the corner: the first listed",
         {{0, 100, 800, 600, 1}, {800, 0, 800, 600, 1}},
         1600,
         700,
         1,
         0,
         {{0, 100, 800, 600}, {800, 0, 800, 600}}},
        {"150 %: edges rounded so that neighbours meet",
         {{0, 0, 683, 384, 1.5}, {683, 0, 683, 384, 1.5}},
         2049,
         576,
         1.5,
         0,
         {{0, 0, 1025, 576}, {1025, 0, 1024, 576}}},
        {"an output not yet configured is left out",
         {{0, 0, 0, 0, 2}, {0, 0, 640, 480, 1}},
         640,
         480,
         1,
         1,
         {{0, 0, 0, 0}, {0, 0, 640, 480}}},
        {"no output", {{0, 0, 0, 0, 1}}, 0, 0, 1, -1, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VirtualScreen screen = virtualScreenOf(c.outputs);
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
        EXPECT_EQ(screen.primary, c.primary);
        // Without a configured output there is no scale or rectangle to compare.
        if (screen.primary < 0) {
            continue;
        }
        EXPECT_EQ(screen.scale, c.scale);
        for (size_t i = 0; i < c.rects.size(); ++i) {
            // An output of zero width has no part in the picture; its entry in `rects` only keeps
            // the indexes in step.
            if (c.outputs[i].width > 0) {
                EXPECT_EQ(pictureRect(screen, c.outputs[i]), c.rects[i]) << "output " << i;
            }
        }
    }
}

} // namespace

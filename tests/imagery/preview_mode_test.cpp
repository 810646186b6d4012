// Preview mode through the real host start-up and frame pipeline: the preview picture under the
// three title lines, and nothing else.
#include "platform/platform.h"
#include "saver/imagery/jpeg_decoder.h"
#include "tests/gl/offscreen_saver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kWidth = 400; // 4:3 like the picture, so that it covers the whole window
constexpr int kHeight = 300;

PixelBuffer decodeResource(int id, int& width, int& height) {
    ResourceBytes bytes;
    EXPECT_TRUE(platformFindResource("JPG", id, bytes));
    return decodeJpeg(bytes.data, bytes.size, width, height);
}

class PreviewModeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        saver_ = new OffscreenSaver(kWidth, kHeight, 5, true);
        ASSERT_TRUE(saver_->ready());
        saver_->runFor(1.0);
        early_ = new Image(saver_->grab());
        saver_->runFor(3.0);
        late_ = new Image(saver_->grab());
    }
    static void TearDownTestSuite() {
        delete early_;
        delete late_;
        delete saver_;
    }

    static OffscreenSaver* saver_;
    static Image* early_;
    static Image* late_;
};

OffscreenSaver* PreviewModeTest::saver_ = nullptr;
Image* PreviewModeTest::early_ = nullptr;
Image* PreviewModeTest::late_ = nullptr;

TEST_F(PreviewModeTest, NothingMovesNoStarsNoScene) {
    ASSERT_EQ(early_->rgb.size(), late_->rgb.size());
    EXPECT_TRUE(early_->rgb == late_->rgb) << "a preview frame never changes";
}

TEST_F(PreviewModeTest, ThePictureFillsTheWindowCentredAndATenthWider) {
    int width = 0;
    int height = 0;
    const PixelBuffer picture = decodeResource(222, width, height);
    ASSERT_TRUE(picture);
    // Compare 40 x 30 blocks of the window with the part of the picture that should lie there:
    // window fraction u shows picture fraction (u - 0.5) / 1.1 + 0.5, across and down. The two
    // middle columns of blocks, where the title stands, are left out.
    constexpr int kBlockW = 40;
    constexpr int kBlockH = 30;
    double redSum = 0;
    double blueSum = 0;
    for (int by = 0; by < kHeight / kBlockH; ++by) {
        for (int bx = 0; bx < kWidth / kBlockW; ++bx) {
            if (bx == 4 || bx == 5) {
                continue;
            }
            double frameMean[3] = {0, 0, 0};
            double pictureMean[3] = {0, 0, 0};
            for (int y = by * kBlockH; y < (by + 1) * kBlockH; ++y) {
                for (int x = bx * kBlockW; x < (bx + 1) * kBlockW; ++x) {
                    const double u = ((x + 0.5) / kWidth - 0.5) / 1.1 + 0.5;
                    const double v = ((y + 0.5) / kHeight - 0.5) / 1.1 + 0.5;
                    const auto px = static_cast<size_t>(u * width);
                    const auto py = static_cast<size_t>(v * height);
                    for (int c = 0; c < 3; ++c) {
                        frameMean[c] += early_->at(x, y, c) / double(kBlockW * kBlockH);
                        pictureMean[c] +=
                            picture[(py * width + px) * 3 + c] / double(kBlockW * kBlockH);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(frameMean[c], pictureMean[c], 6)
                    << "block " << bx << "," << by << " channel " << c;
            }
            redSum += frameMean[0];
            blueSum += frameMean[2];
        }
    }
    EXPECT_GT(redSum, blueSum * 1.5) << "a reddish-brown nebula";
}

TEST_F(PreviewModeTest, TheThreeTitleLinesStandCentredAtTheirHeights) {
    int width = 0;
    int height = 0;
    const PixelBuffer font = decodeResource(142, width, height);
    ASSERT_TRUE(font);
    struct Line {
        const char* text;
        double y;
    };
    for (const Line& line : {Line{"KES", 0.35}, Line{"TRO", 0.5}, Line{"VA", 0.65}}) {
        const int length = static_cast<int>(std::strlen(line.text));
        // drawCentred: x = 0.5 - 0.5 x length x 8 / width; squares start 4 pixels left of x,
        // and their tops lie 8 pixels above the line's middle.
        const int left = kWidth / 2 - length * 4 - 4;
        const int top = static_cast<int>(line.y * kHeight + 0.5) - 8;
        int inked = 0;
        for (int i = 0; i < length; ++i) {
            const auto code = static_cast<unsigned char>(line.text[i]);
            for (int cy = 0; cy < 16; ++cy) {
                for (int cx = 0; cx < 16; ++cx) {
                    const unsigned char* texel =
                        font.get() + ((code / 16 * 16 + cy) * 256 + code % 16 * 16 + cx) * 3;
                    if (texel[0] < 200) {
                        continue;
                    }
                    ++inked;
                    const int x = left + i * 8 + cx;
                    const int y = top + cy;
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_GE(early_->at(x, y, c), 195)
                            << line.text << " glyph " << i << " texel " << cx << "," << cy;
                    }
                }
            }
        }
        EXPECT_GT(inked, 10 * length) << line.text;
    }
}

} // namespace

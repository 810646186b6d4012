/*
 * Finds the label by brightness alone and copies its bounding box, so that two captures can be
 * compared by checksum or as an exact 2 x 2 enlargement. A separate helper picks a time zone from
 * the current minute.
 */
#include "tests/x11/channel_label.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr uint32_t kBright = 60; // a glyph's pixels, well above the font's near-black

bool bright(uint32_t pixel) {
    return (pixel >> 16 & 0xff) > kBright || (pixel >> 8 & 0xff) > kBright ||
           (pixel & 0xff) > kBright;
}

} // namespace

LabelCrop channelLabel(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    int left = width, top = height, right = -1, bottom = -1;
    // At height 600 the scan starts at row 545 and covers the last 55 rows.
    for (int y = height * 10 / 11; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bright(pixel(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    LabelCrop crop;
    // A single bright pixel would have made right 0 or more.
    if (right < 0) {
        return crop;
    }
    crop = {left, top, right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            crop.rgb.push_back(pixel(x, y));
        }
    }
    return crop;
}

uint64_t checksum(const LabelCrop& crop) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const uint32_t pixel : crop.rgb) {
        // Only pixel values in row order enter, so a label that has merely moved keeps its sum.
        hash = (hash ^ pixel) * 0x100000001b3ULL;
    }
    return hash;
}

int pixelsNotDoubled(const LabelCrop& scaled, const LabelCrop& original) {
    if (scaled.width != 2 * original.width || scaled.height != 2 * original.height) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            differing += scaled.at(x, y) != original.at(x / 2, y / 2) ? 1 : 0;
        }
    }
    return differing;
}

std::string zoneAwayFromQuarterHours() {
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    // Adding 15 keeps the remainder positive: at UTC minute 10, 7 - 10 + 15 gives 12 and local
    // minute 22.
    const int ahead = ((7 - (utc != nullptr ? utc->tm_min : 0) % 15) + 15) % 15;
    char zone[32];
    std::snprintf(zone, sizeof zone, "TZ=XST-0:%02d", ahead); // local = UTC + ahead minutes
    return zone;
}

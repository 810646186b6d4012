// libFuzzer target: decodeJpeg over arbitrary bytes must return pixels of the size it reports, or
// none, without reading outside the input, leaking or hanging.
#include "saver/imagery/jpeg_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = -1;
    int height = -1;
    const PixelBuffer pixels = decodeJpeg(data, size, width, height);
    if (pixels) {
        if (width <= 0 || height <= 0) {
            std::abort();
        }
        // Touch the first and the last byte: the buffer must hold width x height x 3 bytes.
        const size_t last = static_cast<size_t>(width) * height * 3 - 1;
        volatile unsigned char sink = pixels[0];
        sink = pixels[last];
        (void)sink;
    }
    return 0;
}

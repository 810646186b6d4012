// libFuzzer target: readTga over arbitrary bytes must hand back exactly width x height x bpp bytes
// of pixels, or nothing, without reading outside the input.
#include "saver/imagery/tga_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TgaImage image;
    if (readTga(data, size, image)) {
        if (image.width <= 0 || image.height <= 0 ||
            (image.bytesPerPixel != 3 && image.bytesPerPixel != 4) || !image.pixels) {
            std::abort();
        }
        const size_t bytes = static_cast<size_t>(image.width) * image.height * image.bytesPerPixel;
        if (bytes > size - kTgaHeaderBytes) {
            std::abort();
        }
        volatile unsigned char sink = image.pixels[bytes - 1];
        (void)sink;
    } else if (image.pixels || image.width != 0) {
        std::abort();
    }
    return 0;
}

/*
 * Encodes pictures into JPEG bytes in memory with libjpeg. A callback supplies the samples, one
 * row at a time is filled and handed to the compressor, and the finished stream is copied into a
 * vector. The second function feeds the first a fixed arithmetic pattern.
 */
#include "tests/imagery/jpeg_samples.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

std::vector<uint8_t> encodeSampleJpeg(int width, int height, int components,
                                      const std::function<uint8_t(int, int, int)>& sample,
                                      int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output itself and may move it as it grows, so buffer and size are
    // final after jpeg_finish_compress, and the caller must free the memory.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that must be set first; it also resets the quality.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                row[static_cast<size_t>(x) * components + c] = sample(x, y, c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

std::vector<uint8_t> encodeBusyJpeg(int width, int height) {
    return encodeSampleJpeg(width, height, 3, [](int x, int y, int c) {
        // Wraps modulo 256: x 10, y 3, c 1 gives 370 + 273 + 53 + 1 = 697, stored as 185.
        return static_cast<uint8_t>((x * 37 + y * 91 + c * 53 + (x * y) % 29) & 0xff);
    });
}

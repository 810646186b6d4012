/*
 * Hands the pixels to libpng's simplified API, which opens, writes and closes the file in one
 * call.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstdio>

bool writePng(const char* path, int width, int height, const unsigned char* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The positive stride of width * 3 says that the rows are packed and run top down.
    const int ok = png_image_write_to_file(&image, path, 0, rgb, width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

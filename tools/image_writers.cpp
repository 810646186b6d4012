/*
 * Encodes a picture in memory as JPEG, TGA or BMP, and writes finished bytes to disk. The JPEG
 * comes from libjpeg; the other two are built byte by byte, with little-endian header fields
 * followed by pixels in blue, green, red order. Their headers hold no time or other changing
 * value, which keeps the bytes repeatable.
 */
#include "tools/image_writers.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first: 0x11223344 is stored as 44 33 22 11.
void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> encodeJpeg(const Image& rgb, int quality, bool fullChroma) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // Has to be set before the compressor is created, since creation can already report errors.
    // The standard handler ends the process on a fatal error, so no failure returns to the caller.
    cinfo.err = jpeg_std_error(&jerr); // the generator's own pictures never fail to encode
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. `buffer`
    // and `size` are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width);
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height);
    // Rows are passed on as they lie in memory, so the picture must have exactly three channels.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they would overwrite
    // quality and sampling, so those come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = FALSE;
    // By default brightness has sampling factors of 2 x 2 against 1 x 1 for colour, which halves
    // the colour resolution both ways. Equal factors keep it whole.
    if (fullChroma) {
        for (int c = 0; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg asks for a non-const row but only reads it when compressing.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.at(0, static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // The memory destination leaves its buffer to the caller; destroying the compressor does not
    // free it.
    std::free(buffer);
    return bytes;
}

std::vector<uint8_t> encodeTga(const Image& image) {
    std::vector<uint8_t> out;
    out.push_back(0);            // no image ID
    out.push_back(0);            // no colour map
    out.push_back(2);            // uncompressed true colour
    out.insert(out.end(), 5, 0); // colour map fields
    putLe16(out, 0);             // x origin
    putLe16(out, 0);             // y origin
    putLe16(out, static_cast<uint32_t>(image.width));
    putLe16(out, static_cast<uint32_t>(image.height));
    out.push_back(static_cast<uint8_t>(image.channels * 8));
    out.push_back(image.channels == 4 ? 8 : 0); // alpha bits; origin at the bottom left
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (image.channels == 4) {
                out.push_back(p[3]);
            }
        }
    }
    return out;
}

std::vector<uint8_t> encodeBmp(const Image& rgb) {
    // Each row is padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored in 12,
    // while 300 pixels take 900 and need no padding.
    const uint32_t stride = (static_cast<uint32_t>(rgb.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(rgb.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The pixels start after a 14-byte file header and a 40-byte info header, 54 bytes in all.
    putLe32(out, 54 + pixelBytes);
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(rgb.width));
    putLe32(out, static_cast<uint32_t>(rgb.height)); // positive: bottom row first
    putLe16(out, 1);
    putLe16(out, 24);
    putLe32(out, 0); // uncompressed
    putLe32(out, pixelBytes);
    putLe32(out, 2835); // 72 dots per inch
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    for (int y = rgb.height - 1; y >= 0; --y) {
        for (int x = 0; x < rgb.width; ++x) {
            const uint8_t* p = rgb.at(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        out.insert(out.end(), stride - static_cast<uint32_t>(rgb.width) * 3, 0);
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

#include "saver/imagery/jpeg_decoder.h"

#include "saver/imagery/memory_source.h"

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

struct DecoderErrors {
    jpeg_error_mgr pub; // first, so the decoder's error pointer is also this record's
    std::jmp_buf escape;
};

// Replaces libjpeg's fatal-error routine, which would end the program: back to decodePixels.
[[noreturn]] void escapeFromDecoder(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<DecoderErrors*>(cinfo->err)->escape, 1);
}

void writeRow(unsigned char* out, const JSAMPLE* row, JDIMENSION width, int components) {
    if (components == 3) {
        std::memcpy(out, row, static_cast<size_t>(width) * 3);
    } else if (components == 1) {
        for (JDIMENSION x = 0; x < width; ++x) {
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = row[x];
        }
    } // any other layout leaves the row as it is (zero)
}

// Plain C style on purpose: a longjmp must not skip any destructor, so nothing here has one.
unsigned char* decodePixels(const unsigned char* data, size_t size, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    DecoderErrors errors;
    unsigned char* volatile pixels = nullptr;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = escapeFromDecoder;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&cinfo);
        delete[] pixels;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    useMemorySource(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);
    const JDIMENSION outWidth = cinfo.output_width;
    width = static_cast<int>(outWidth);
    height = static_cast<int>(cinfo.output_height);
    const size_t rowBytes = static_cast<size_t>(outWidth) * 3;
    pixels = new (std::nothrow) unsigned char[rowBytes * cinfo.output_height]();
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    const int components = cinfo.output_components;
    JSAMPARRAY row = cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             outWidth * static_cast<JDIMENSION>(components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
            break; // only a suspending source returns no row; this one never suspends
        }
        const size_t r = cinfo.output_scanline - 1;
        writeRow(pixels + r * rowBytes, row[0], outWidth, components);
    }
    if (cinfo.output_scanline < cinfo.output_height) {
        jpeg_destroy_decompress(&cinfo);
        delete[] pixels;
        return nullptr;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

} // namespace

PixelBuffer decodeJpeg(const unsigned char* data, size_t size, int& width, int& height) {
    width = 0;
    height = 0;
    return PixelBuffer(decodePixels(data, size, width, height));
}

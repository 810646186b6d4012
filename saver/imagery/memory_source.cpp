#include "saver/imagery/memory_source.h"

#include <jerror.h>

#include <cstring>

namespace {

MemorySource* sourceOf(j_decompress_ptr cinfo) {
    return reinterpret_cast<MemorySource*>(cinfo->src);
}

void initSource(j_decompress_ptr cinfo) {
    sourceOf(cinfo)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    MemorySource* src = sourceOf(cinfo);
    if (src->consumed >= src->totalLength) {
        // The whole resource has been read and the decoder wants more: the image is truncated.
        // Handing it nothing would make it read before the buffer or ask again forever.
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    const size_t left = src->totalLength - src->consumed;
    const size_t n = left < kMemorySourceChunk ? left : kMemorySourceChunk;
    std::memcpy(src->buffer, src->readPointer, n);
    src->consumed += n;
    src->readPointer += n;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    MemorySource* src = sourceOf(cinfo);
    auto remaining = static_cast<size_t>(count);
    // Each refill either brings new bytes or ends in the fatal-error path, so this cannot spin.
    while (remaining > src->pub.bytes_in_buffer) {
        remaining -= src->pub.bytes_in_buffer;
        src->pub.fill_input_buffer(cinfo);
    }
    src->pub.next_input_byte += remaining;
    src->pub.bytes_in_buffer -= remaining;
}

void termSource(j_decompress_ptr) {}

} // namespace

void useMemorySource(j_decompress_ptr cinfo, const unsigned char* data, size_t size) {
    if (cinfo->src == nullptr) {
        cinfo->src = static_cast<jpeg_source_mgr*>(cinfo->mem->alloc_small(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
        sourceOf(cinfo)->buffer = static_cast<JOCTET*>(cinfo->mem->alloc_small(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kMemorySourceChunk));
    }
    MemorySource* src = sourceOf(cinfo);
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->readPointer = data;
    src->consumed = 0;
    src->totalLength = data == nullptr ? 0 : size;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

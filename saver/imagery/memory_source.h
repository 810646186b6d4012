// A libjpeg data source over bytes already in memory (an image resource), handed to the decoder
// in 4096-byte chunks.
#pragma once

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

constexpr size_t kMemorySourceChunk = 4096;

struct MemorySource {
    jpeg_source_mgr pub; // first, so the decoder's source pointer is also this record's
    size_t consumed;     // bytes of the resource handed to the decoder so far
    const JOCTET* readPointer;
    JOCTET* buffer; // kMemorySourceChunk bytes
    size_t totalLength;
    bool startOfFile;
};

// Makes (data, size) the decoder's input. The record and its chunk buffer come from the decoder's
// permanent pool the first time and are reused after that. Asking for data past the end of the
// resource takes the decoder's fatal-error path, so a truncated image never stalls or overreads.
void useMemorySource(j_decompress_ptr cinfo, const unsigned char* data, size_t size);

#include "platform/posix/allocator_tuning.h"

#include <malloc.h>

void tuneAllocatorForFrames() {
    constexpr int kKeep = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_MMAP_THRESHOLD, kKeep);
}

#include "platform/posix/allocator_tuning.h"

#include <malloc.h>

void tuneAllocatorForFrames() {
    // 8 MB: the driver's per-frame vertex buffers stay in the heap and are reused, while a
    // full-screen colour or depth buffer (8 MB at 1920 x 1080) gets pages of its own that go
    // back to the system when freed. Keeping 32 MB instead cost 3 to 8 MB of
    // peak resident memory for no measurable frame time.
    constexpr int kKeep = 8 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_MMAP_THRESHOLD, kKeep);
}

void giveBackFreedHeap() {
    malloc_trim(0);
}

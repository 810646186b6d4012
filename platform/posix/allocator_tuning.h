#pragma once

// Keeps freed heap memory in the process instead of handing it back to the system after every
// large free. The GL driver allocates and frees large vertex buffers many times a frame; with the
// default thresholds each of those costs fresh zeroed pages and dominates the frame time.
void tuneAllocatorForFrames();
// Hands the pages of freed heap memory back to the system, wherever they lie in the heap: once
// after a phase whose allocations will not come again (the connection log's text).
void giveBackFreedHeap();

#pragma once

// Keeps freed heap memory in the process instead of handing it back to the system after every
// large free. The GL driver allocates and frees large vertex buffers many times a frame; with the
// default thresholds each of those costs fresh zeroed pages and dominates the frame time.
void tuneAllocatorForFrames();

// The scratch-space pool: short-lived work buffers for any thread. Released
// buffers up to 64 KB are kept and handed out again without the heap.
#pragma once

const unsigned SPACE_REUSE_MAX = 0x10000;  // largest size kept for reuse

// A buffer of at least bytes (> 0); with zero set its first bytes bytes are cleared.
void* SpaceAlloc(unsigned bytes, bool zero);
// Gives back a buffer from SpaceAlloc.
void SpaceFree(void* space);

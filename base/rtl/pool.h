// Allocator of equal-sized blocks. Blocks come from chunks that grow by doubling
// and go back to the heap only all at once, in Destroy.
#pragma once

class CFixedPool {
public:
    CFixedPool();
    ~CFixedPool();
    CFixedPool(const CFixedPool&) = delete;
    CFixedPool& operator=(const CFixedPool&) = delete;

    // Every call on one pool must pass the same size (at least a pointer's).
    // The tag names the blocks' type in the heap's records.
    void* Alloc(unsigned size, const char tag[]);
    void Free(void* block);
    void Destroy();

private:
    void* m_freeList;       // threaded through the first word of each free block
    void* m_chunks;         // most recent chunk; each chunk links to the previous one
    unsigned m_blockCount;  // blocks in the most recent chunk
};

#if !defined(_WIN64)
static_assert(sizeof(CFixedPool) == 12);
#endif

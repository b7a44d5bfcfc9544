#include "base/rtl/pool.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

// Each chunk starts with this header; its blocks follow.
const unsigned CHUNK_HEADER_BYTES = 8;
static_assert(sizeof(void*) <= CHUNK_HEADER_BYTES);

// Block sizes need not be pointer-aligned, so the link word is copied, not dereferenced.
static void* LoadLink(const void* block) {
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

static void StoreLink(void* block, void* next) {
    memcpy(block, &next, sizeof(next));
}

CFixedPool::CFixedPool() : m_freeList(nullptr), m_chunks(nullptr), m_blockCount(0) {}

CFixedPool::~CFixedPool() {
    Destroy();
}

void* CFixedPool::Alloc(unsigned size, const char tag[]) {
    if (!m_freeList) {
        ASSERT(size >= sizeof(void*));
        unsigned minBlocks = 256 / size ? 256 / size : 1;
        unsigned maxBlocks = 32768 / size > 512 ? 32768 / size : 512;
        unsigned count = m_blockCount * 2;
        if (count < minBlocks)
            count = minBlocks;
        if (count > maxBlocks)
            count = maxBlocks;
        unsigned long long bytes = (unsigned long long)count * size + CHUNK_HEADER_BYTES;
        ASSERT(bytes < MAX_ALLOC);

        unsigned char* chunk = (unsigned char*)ExeHeapAlloc((size_t)bytes, 0, tag, 0);
        StoreLink(chunk, m_chunks);
        m_chunks = chunk;
        m_blockCount = count;

        // Pushed in address order: the highest block is handed out first.
        unsigned char* block = chunk + CHUNK_HEADER_BYTES;
        for (unsigned i = 0; i < count; ++i, block += size) {
            StoreLink(block, m_freeList);
            m_freeList = block;
        }
    }
    void* block = m_freeList;
    m_freeList = LoadLink(block);
    return block;
}

void CFixedPool::Free(void* block) {
    ASSERT(block);
    StoreLink(block, m_freeList);
    m_freeList = block;
}

void CFixedPool::Destroy() {
    while (void* chunk = m_chunks) {
        m_chunks = LoadLink(chunk);
        ExeHeapFree(chunk);
    }
    m_freeList = nullptr;
    m_blockCount = 0;
}

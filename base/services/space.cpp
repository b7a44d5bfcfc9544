#include "base/services/space.h"

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/hash.h"
#include "base/rtl/priq.h"

namespace {

// The largest released buffer is the one tried first.
struct SpaceSize {
    unsigned size;

    bool operator==(const SpaceSize&) const = default;
    bool Before(const SpaceSize& other) const { return size > other.size; }
};

struct SpaceBlock {
    THashKeyVal<uintptr_t> m_key;  // the buffer's address
    THashLink m_hashLink;
    TPriqLink<SpaceBlock, SpaceSize> m_free;  // queued while released; its priority is the size

    void* Buffer() const { return (void*)m_key.GetValue(); }
    unsigned Size() const { return m_free.Priority().size; }
};

class CSpace {
public:
    CSpace() : m_blocks(&SpaceBlock::m_hashLink) {
        m_free.SetLinkOffset(&SpaceBlock::m_free);
        CritSectInit(&m_lock, CRITSECT_RANK_SPACE);
    }
    // Every buffer must have been given back by exit.
    ~CSpace() {
        while (SpaceBlock* block = m_blocks.Head()) {
            ASSERT_TEXT(block->m_free.IsLinked(), "spaceReleased");
            Destroy(block);
        }
        CritSectDestroy(&m_lock);
    }

    void* Alloc(unsigned bytes, bool zero) {
        ASSERT(bytes > 0);
        CCritSectLock lock(&m_lock);
        SpaceBlock* block = nullptr;
        if (bytes <= SPACE_REUSE_MAX && (block = m_free.Top())) {
            m_free.RemoveAt(0);
            if (block->Size() < bytes) {
                m_blocks.Unlink(block);
                void* buffer = ExeHeapRealloc(block->Buffer(), bytes, EXE_ALLOC_INPLACE, __FILE__, __LINE__);
                if (!buffer) {
                    ExeHeapFree(block->Buffer());
                    buffer = ExeHeapAlloc(bytes, 0, __FILE__, __LINE__);
                }
                Set(block, buffer, bytes);
            }
        } else {
            block = new (ExeHeapAlloc(sizeof(SpaceBlock), 0, __FILE__, __LINE__)) SpaceBlock;
            Set(block, ExeHeapAlloc(bytes, 0, __FILE__, __LINE__), bytes);
        }
        if (zero)
            memset(block->Buffer(), 0, bytes);
        return block->Buffer();
    }

    void Free(void* space) {
        CCritSectLock lock(&m_lock);
        SpaceBlock* block = m_blocks.Find(THashKeyVal<uintptr_t>((uintptr_t)space));
        ASSERT_TEXT(block && !block->m_free.IsLinked(), "space");
        if (block->Size() <= SPACE_REUSE_MAX)
            m_free.Insert(block);
        else
            Destroy(block);
    }

private:
    // Files the block under its (new) buffer.
    void Set(SpaceBlock* block, void* buffer, unsigned bytes) {
        block->m_key.SetValue((uintptr_t)buffer);
        block->m_free.SetPriority({bytes});
        m_blocks.Insert(block);
    }
    void Destroy(SpaceBlock* block) {
        ExeHeapFree(block->Buffer());
        block->~SpaceBlock();  // leaves the table and the queue
        ExeHeapFree(block);
    }

    TPriq<SpaceBlock, SpaceSize> m_free;
    THashTable<SpaceBlock, THashKeyVal<uintptr_t>> m_blocks;
    CritSect m_lock;
};

// Made on first use, so static initialisers of other modules may use it too.
CSpace& Space() {
    static CSpace s_space;
    return s_space;
}

}  // namespace

void* SpaceAlloc(unsigned bytes, bool zero) {
    return Space().Alloc(bytes, zero);
}

void SpaceFree(void* space) {
    Space().Free(space);
}

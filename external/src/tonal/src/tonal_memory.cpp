/*
 * Hands out blocks behind a header that records their size and the thread slot they were charged
 * to, so that a free or resize takes the same bytes off the same counter even on another thread.
 * Allocation, resize and free enter one lock, call the replaceable routines and adjust the
 * counters before leaving it. Thread slots are claimed on first use by compare-exchange, and a
 * snapshot is compared later with the calling thread's counter. Shared blocks put a reference
 * count on top of the pool.
 */
#include "external/src/tonal/src/tonal_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace {

void* DefaultAlloc(uint32_t size, uint32_t) {
    return TonalOsAlloc(size);
}
void* DefaultRealloc(void* block, uint32_t size, uint32_t) {
    return TonalOsRealloc(block, size);
}
void DefaultFree(void* block, uint32_t) {
    TonalOsFree(block);
}

// A constant initialiser makes the pool usable by code that runs before main, whatever the order
// of static objects.
TonalMemPool s_pool = {0, nullptr, 0, {}, {}, 0, DefaultAlloc, DefaultRealloc, DefaultFree, nullptr};

struct Header {
    uint32_t size;
    uint32_t blockCount;
    uint32_t blockIndex;
    uint32_t slot;
};
// Sixteen bytes leave the caller's block with the same 16-byte alignment as the routine's own.
static_assert(sizeof(Header) == TONAL_MEM_HEADER);

Header* HeaderOf(void* block) {
    return reinterpret_cast<Header*>(static_cast<char*>(block) - TONAL_MEM_HEADER);
}

uint32_t MaskType(uint32_t memoryType) {
    return memoryType & TonalGetGlobals()->memoryTypeMask;
}

// Makes the lock on the first call. On any other result than RESULT_OK the caller does not hold it
// and must return without leaving it.
TonalResult EnterPool() {
    if (!s_pool.section) {
        TonalResult result = TonalCritSectionCreate(&s_pool.section, true);
        if (result != RESULT_OK)
            return result;
    }
    return TonalCritSectionEnter(s_pool.section);
}

// Called after the pool's lock is left, so the callback does not run under it. The text lives on
// this stack frame and is gone once the callback returns.
void ReportFailure(const char* file, int line, uint32_t size) {
    TonalGlobals* globals = TonalGetGlobals();
    if (!globals->debugCallback)
        return;
    char text[300];
    snprintf(text, sizeof(text), "%s (%d)", file ? file : "", line);
    globals->debugCallback(nullptr, 1, text, size);
}

// Needs the pool's lock. Slots count from 1, `bytes` is negative when a block goes, and header
// bytes are not included.
void Count(int slot, int32_t bytes) {
    s_pool.bytesInUse += bytes;
    s_pool.threadBytes[slot - 1] += bytes;
    if (s_pool.bytesInUse > s_pool.peak)
        s_pool.peak = s_pool.bytesInUse;
}

}  // namespace

void* TonalMemAlloc(uint32_t size, const char* file, int line, uint32_t memoryType, bool clear) {
    // Adding the header to a size such as 0xFFFFFFF8 would wrap to 8; such a size returns null
    // without a failure report.
    if (size > UINT32_MAX - TONAL_MEM_HEADER || EnterPool() != RESULT_OK)
        return nullptr;
    auto* header = static_cast<Header*>(s_pool.alloc(size + TONAL_MEM_HEADER, MaskType(memoryType)));
    if (!header) {
        TonalCritSectionLeave(s_pool.section);
        ReportFailure(file, line, size);
        return nullptr;
    }
    header->size = size;
    header->blockCount = 0;
    header->slot = TonalMemThreadSlot(0);
    Count(header->slot, int32_t(size));
    if (clear)
        memset(header + 1, 0, size);
    TonalCritSectionLeave(s_pool.section);
    return header + 1;
}

void* TonalMemAllocClear(uint32_t size, const char* file, int line, uint32_t memoryType) {
    return TonalMemAlloc(size, file, line, memoryType, true);
}

void* TonalMemAllocArray(uint32_t count, uint32_t size, const char* file, int line) {
    // 65536 elements of 65536 bytes make 2^32, which 32 bits would turn into 0.
    const uint64_t bytes = uint64_t(count) * size;
    if (bytes > TONAL_MEM_ARRAY_MAX)
        return nullptr;
    return TonalMemAlloc(uint32_t(bytes), file, line, 0, true);
}

void* TonalMemRealloc(void* block, uint32_t size, const char* file, int line, uint32_t memoryType) {
    if (!block)
        return TonalMemAlloc(size, file, line, memoryType, false);
    if (size > UINT32_MAX - TONAL_MEM_HEADER || EnterPool() != RESULT_OK)
        return nullptr;
    Header* old = HeaderOf(block);
    // Copied first, because the old header cannot be read once the block has moved.
    uint32_t oldSize = old->size;
    int oldSlot = int(old->slot);
    // The old charge comes off before the new one goes on, so the peak never holds both: growing a
    // lone block from 100 to 150 bytes gives 150, not 250. A failed resize puts the charge back,
    // as the old block is still the caller's.
    Count(oldSlot, -int32_t(oldSize));
    auto* header = static_cast<Header*>(s_pool.realloc(old, size + TONAL_MEM_HEADER, MaskType(memoryType)));
    if (!header) {
        Count(oldSlot, int32_t(oldSize));
        TonalCritSectionLeave(s_pool.section);
        ReportFailure(file, line, size);
        return nullptr;
    }
    header->size = size;
    header->blockCount = 0;
    // The whole block is now charged to the resizing thread, whoever allocated it.
    header->slot = TonalMemThreadSlot(0);
    Count(header->slot, int32_t(size));
    TonalCritSectionLeave(s_pool.section);
    return header + 1;
}

TonalResult TonalMemFree(void* block, const char*, int, uint32_t memoryType) {
    if (!block)
        return RESULT_OK;
    TonalResult result = EnterPool();
    if (result != RESULT_OK)
        return result;
    Header* header = HeaderOf(block);
    Count(int(header->slot), -int32_t(header->size));
    header->slot = 0;
    s_pool.free(header, MaskType(memoryType));
    TonalCritSectionLeave(s_pool.section);
    return RESULT_OK;
}

// Returns 1 to 31 for a slot of the thread's own, or 32 for the shared counter. Id 0 marks a free
// slot, so as an argument it can stand for the calling thread.
int TonalMemThreadSlot(uint32_t threadId) {
    if (threadId == 0)
        threadId = GetCurrentThreadId();
    // A thread keeps the slot it has even when a free slot lies before it, so
    // that its bytes are never counted in two places.
    for (int i = 0; i < TONAL_MEM_THREAD_SLOTS; ++i)
        if (uint32_t(s_pool.threadIds[i]) == threadId)
            return i + 1;
    // Claimed by compare-exchange: threads starting together never share a slot.
    for (int i = 0; i < TONAL_MEM_THREAD_SLOTS; ++i) {
        if (s_pool.threadIds[i] == 0 && InterlockedCompareExchange(&s_pool.threadIds[i], long(threadId), 0) == 0) {
            s_pool.threadBytes[i] = 0;
            return i + 1;
        }
    }
    return TONAL_MEM_SHARED_SLOT;
}

void TonalMemThreadSlotRelease(uint32_t threadId) {
    for (int i = 0; i < TONAL_MEM_THREAD_SLOTS; ++i) {
        if (uint32_t(s_pool.threadIds[i]) == threadId) {
            // Cleared before the id is given up, or the count of a thread claiming the slot next
            // could be wiped.
            s_pool.threadBytes[i] = 0;
            InterlockedExchange(&s_pool.threadIds[i], 0);
            return;
        }
    }
}

void TonalMemSnapshot(TonalMemMark* snapshot) {
    snapshot->threadBytes = s_pool.threadBytes[TonalMemThreadSlot(0) - 1];
}

// Call it on the thread that took the snapshot. On the shared slot the difference also includes
// other threads' bytes.
int32_t TonalMemUsedSince(const TonalMemMark* snapshot) {
    return s_pool.threadBytes[TonalMemThreadSlot(0) - 1] - snapshot->threadBytes;
}

void* TonalSharedBlockAddRef(TonalSharedBlock* shared, uint32_t size, const char* file, int line) {
    // `size` matters only to the call that makes the block; later calls get the existing one. A
    // failed allocation adds no reference.
    if (!shared->block) {
        shared->block = TonalMemAlloc(size, file, line, 0, false);
        if (!shared->block)
            return nullptr;
    }
    ++shared->references;
    return shared->block;
}

TonalResult TonalSharedBlockRelease(TonalSharedBlock* shared, const char* file, int line) {
    if (!shared->block || shared->references <= 0)
        return RESULT_OK;
    if (--shared->references > 0)
        return RESULT_OK;
    TonalResult result = TonalMemFree(shared->block, file, line, 0);
    shared->block = nullptr;
    return result;
}

// Blocks do not record which routine made them: those still in use go to the new realloc and free,
// which must be able to take them.
void TonalMemSetRoutines(TonalAllocRoutine alloc, TonalReallocRoutine realloc, TonalFreeRoutine free) {
    s_pool.alloc = alloc ? alloc : DefaultAlloc;
    s_pool.realloc = realloc ? realloc : DefaultRealloc;
    s_pool.free = free ? free : DefaultFree;
}

const TonalMemPool* TonalMemGetPool() {
    return &s_pool;
}

#include "external/src/tonal/win32/src/MeteredSection.h"

#include <windows.h>

#include "external/src/tonal/win32/src/tonal_os.h"

namespace {

// The shared block: five little-endian 32-bit words in a page-file mapping.
struct SharedBlock {
    volatile LONG initialised;
    volatile LONG lock;
    LONG waiting;
    LONG available;
    LONG maximum;
};
static_assert(sizeof(SharedBlock) == 20);

void Acquire(SharedBlock* block) {
    while (InterlockedExchange(&block->lock, 1) != 0)
        Sleep(1);
}

void Release(SharedBlock* block) {
    InterlockedExchange(&block->lock, 0);
}

}  // namespace

// Waiters sleep on a kernel semaphore rather than an auto-reset event: each
// release hands out exactly one wake-up per waiter it uncounts, so wake-ups
// neither merge nor get reset away by a later waiter.
struct MeteredSection {
    HANDLE wake;
    HANDLE mapping;
    SharedBlock* block;
};

MeteredSection* MeteredSectionCreate(int32_t initial, int32_t maximum) {
    if (maximum <= 0 || maximum < initial || initial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* section = static_cast<MeteredSection*>(
        TonalOsPoolAlloc(sizeof(MeteredSection), "external\\src\\tonal\\win32\\src\\MeteredSection", __LINE__));
    if (!section)
        return nullptr;
    section->wake = CreateSemaphoreA(nullptr, 0, 0x7fffffff, nullptr);
    section->mapping = section->wake
        ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedBlock), nullptr)
        : nullptr;
    section->block = section->mapping
        ? static_cast<SharedBlock*>(MapViewOfFile(section->mapping, FILE_MAP_WRITE, 0, 0, sizeof(SharedBlock)))
        : nullptr;
    if (!section->block) {
        MeteredSectionClose(section);
        return nullptr;
    }
    section->block->waiting = 0;
    section->block->lock = 0;
    section->block->available = initial;
    section->block->maximum = maximum;
    InterlockedExchange(&section->block->initialised, 1);
    return section;
}

uint32_t MeteredSectionWait(MeteredSection* section, uint32_t timeoutMs) {
    SharedBlock* block = section->block;
    for (;;) {
        Acquire(block);
        if (block->available > 0) {
            --block->available;
            Release(block);
            return 0;
        }
        ++block->waiting;
        Release(block);
        if (WaitForSingleObject(section->wake, timeoutMs) == WAIT_OBJECT_0)
            continue;
        // Timed out. A release may have uncounted us meanwhile and left our
        // wake-up behind: take it and try once more; otherwise uncount
        // ourselves so that no later release signals a thread that left.
        Acquire(block);
        if (WaitForSingleObject(section->wake, 0) == WAIT_OBJECT_0) {
            Release(block);
            continue;
        }
        --block->waiting;
        Release(block);
        return WAIT_TIMEOUT;
    }
}

int MeteredSectionRelease(MeteredSection* section, int32_t count, int32_t* previous) {
    SharedBlock* block = section->block;
    Acquire(block);
    if (previous)
        *previous = block->available;
    if (count >= 0 && block->maximum - block->available >= count) {
        block->available += count;
        LONG wake = count < block->waiting ? count : block->waiting;
        block->waiting -= wake;
        if (wake > 0)
            ReleaseSemaphore(section->wake, wake, nullptr);
        Release(block);
        return 1;
    }
    Release(block);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

void MeteredSectionClose(MeteredSection* section) {
    if (!section)
        return;
    if (section->block)
        UnmapViewOfFile(section->block);
    if (section->mapping)
        CloseHandle(section->mapping);
    if (section->wake)
        CloseHandle(section->wake);
    TonalOsPoolFree(section, "external\\src\\tonal\\win32\\src\\MeteredSection", __LINE__);
}

void MeteredSectionGetCounts(MeteredSection* section, MeteredSectionCounts* out) {
    Acquire(section->block);
    out->waiting = section->block->waiting;
    out->available = section->block->available;
    out->maximum = section->block->maximum;
    Release(section->block);
}

#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_result.h"

// Every allocation of the audio library goes through one pool that keeps a
// 16-byte header in front of each block and counts the bytes in use, in total,
// per allocating thread and at their peak. File and line only name the asker
// in the allocation-failure report.

using TonalAllocRoutine = void* (*)(uint32_t size, uint32_t memoryType);
using TonalReallocRoutine = void* (*)(void* block, uint32_t size, uint32_t memoryType);
using TonalFreeRoutine = void (*)(void* block, uint32_t memoryType);

constexpr int TONAL_MEM_THREAD_SLOTS = 31;    // slots of their own
constexpr int TONAL_MEM_SHARED_SLOT = 32;     // counter of every thread without one
constexpr uint32_t TONAL_MEM_HEADER = 16;

struct TonalMemPool {
    uint32_t fixedFlags;  // fixed-buffer mode: never installed here
    void* fixedBlocks;
    int32_t bytesInUse;
    int32_t threadBytes[TONAL_MEM_SHARED_SLOT];  // [slot - 1]
    volatile long threadIds[TONAL_MEM_THREAD_SLOTS];
    int32_t peak;
    TonalAllocRoutine alloc;
    TonalReallocRoutine realloc;
    TonalFreeRoutine free;
    struct TonalCritSection* section;
};

struct TonalSharedBlock {
    void* block;
    int32_t references;
};

struct TonalMemMark {
    int32_t threadBytes;
};

void* TonalMemAlloc(uint32_t size, const char* file, int line, uint32_t memoryType, bool clear);
void* TonalMemAllocClear(uint32_t size, const char* file, int line, uint32_t memoryType);
// `count` zeroed elements of `size` bytes. The whole is reckoned in 64 bits:
// an array of more than TONAL_MEM_ARRAY_MAX bytes is null, never a wrapped size.
constexpr uint32_t TONAL_MEM_ARRAY_MAX = 0x7FFFFFFF;
void* TonalMemAllocArray(uint32_t count, uint32_t size, const char* file, int line);
void* TonalMemRealloc(void* block, uint32_t size, const char* file, int line, uint32_t memoryType);
TonalResult TonalMemFree(void* block, const char* file, int line, uint32_t memoryType);

int TonalMemThreadSlot(uint32_t threadId);
void TonalMemThreadSlotRelease(uint32_t threadId);
void TonalMemSnapshot(TonalMemMark* snapshot);
int32_t TonalMemUsedSince(const TonalMemMark* snapshot);

void* TonalSharedBlockAddRef(TonalSharedBlock* shared, uint32_t size, const char* file, int line);
TonalResult TonalSharedBlockRelease(TonalSharedBlock* shared, const char* file, int line);

// Replaces the three routines (null restores the C runtime's).
void TonalMemSetRoutines(TonalAllocRoutine alloc, TonalReallocRoutine realloc, TonalFreeRoutine free);
const TonalMemPool* TonalMemGetPool();

// Short forms for library code: the source names its unit once in TONAL_SOURCE.
#define TONAL_ALLOC(size) TonalMemAlloc((size), TONAL_SOURCE, __LINE__, 0, false)
#define TONAL_CALLOC(size) TonalMemAllocClear((size), TONAL_SOURCE, __LINE__, 0)
#define TONAL_CALLOC_ARRAY(count, size) TonalMemAllocArray((count), (size), TONAL_SOURCE, __LINE__)
#define TONAL_REALLOC(block, size) TonalMemRealloc((block), (size), TONAL_SOURCE, __LINE__, 0)
#define TONAL_FREE(block) TonalMemFree((block), TONAL_SOURCE, __LINE__, 0)

// What the audio library needs of the operating system: raw memory, files,
// clocks, threads, critical sections, semaphores, libraries and the
// device-change check. Every operation answers a result code.
#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_lock_rank.h"
#include "external/src/tonal/win32/src/tonal_result.h"

// Raw memory: the memory pool's default routines.
void* TonalOsAlloc(uint32_t size);
void* TonalOsRealloc(void* block, uint32_t size);
void TonalOsFree(void* block);

// The layer's own small blocks (critical sections, semaphores) come from the
// library's memory pool once the pool has installed itself here; until then,
// and in programs without the pool, from TonalOsAlloc.
using TonalOsPoolAllocFn = void* (*)(uint32_t size, const char* file, int line);
using TonalOsPoolFreeFn = void (*)(void* block, const char* file, int line);
// Called with every thread the layer starts, and its name.
using TonalOsThreadCreatedFn = void (*)(void* thread, const char* name);
void TonalOsInstall(TonalOsPoolAllocFn alloc, TonalOsPoolFreeFn free, TonalOsThreadCreatedFn threadCreated);
void* TonalOsPoolAlloc(uint32_t size, const char* file, int line);
void TonalOsPoolFree(void* block, const char* file, int line);

// Files. The handle's invalid value is -1.
using TonalFileHandle = intptr_t;
constexpr TonalFileHandle TONAL_INVALID_FILE = -1;
TonalResult TonalOsFileOpen(const void* name, bool wide, uint32_t* size, TonalFileHandle* handle);
TonalResult TonalOsFileClose(TonalFileHandle handle);
TonalResult TonalOsFileRead(TonalFileHandle handle, void* buffer, uint32_t size, uint32_t* bytesRead);
TonalResult TonalOsFileSeek(TonalFileHandle handle, uint32_t position);

// Clocks and waiting.
TonalResult TonalTimeGetUs(uint32_t* us);
TonalResult TonalTimeGetMs(uint32_t* ms);
TonalResult TonalSleep(uint32_t ms);
TonalResult TonalThreadGetId(uint32_t* id);

// Raw threads. Priority: -2 lowest .. 2 highest, 3 time critical.
using TonalThreadRoutine = unsigned long (__stdcall*)(void* parameter);
TonalResult TonalOsThreadCreate(const char* name, TonalThreadRoutine routine, void* parameter, int priority,
                                void* reserved, int stackSize, void** handle);
TonalResult TonalOsThreadClose(void* handle);

// Recursive critical sections, each of a rank (tonal_lock_rank.h). The pool's rank
// is one static section that never allocates. Leaving a section the thread does
// not hold is an assertion.
struct TonalCritSection;
TonalResult TonalCritSectionCreate(TonalCritSection** section, TonalLockRank rank);
// A section that a global holds, made on its first use from any thread:
// however many threads ask at once, all get the one section that stays.
TonalResult TonalCritSectionCreateOnce(TonalCritSection** section, TonalLockRank rank);
TonalResult TonalCritSectionFree(TonalCritSection* section);
TonalResult TonalCritSectionEnter(TonalCritSection* section);
TonalResult TonalCritSectionLeave(TonalCritSection* section);
// True when the calling thread holds the section: for "under the lock" contracts.
bool TonalCritSectionHeld(const TonalCritSection* section);

// Counting semaphores (initial count 0, maximum 65535).
struct MeteredSection;
using TonalSemaphore = MeteredSection*;
inline TonalSemaphore const TONAL_INVALID_SEMAPHORE = reinterpret_cast<TonalSemaphore>(intptr_t(-1));
TonalResult TonalSemaphoreCreate(TonalSemaphore* semaphore);
TonalResult TonalSemaphoreFree(TonalSemaphore semaphore);
TonalResult TonalSemaphoreWait(TonalSemaphore semaphore);
TonalResult TonalSemaphoreSignal(TonalSemaphore semaphore);

// Dynamic libraries.
TonalResult TonalLibraryLoad(const char* fileName, void** handle);
TonalResult TonalLibraryGetProc(void* handle, const char* name, void** address);
TonalResult TonalLibraryFree(void* handle);

// Sets changed when the number of wave devices differs from the last call's.
TonalResult TonalOsDevicesChanged(bool* changed);

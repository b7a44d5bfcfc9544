#include "base/os/win32/core/exeheap.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"

// The thread that reports running out of memory; 0 until one does.
static LONG volatile s_reporter;
static LONG volatile s_failCountdown;
static LONG volatile s_exhaustWhenDue;
static LONG volatile s_exhausted;

void ExeHeapTestFailAfter(unsigned n) {
    InterlockedExchange(&s_exhausted, 0);
    InterlockedExchange(&s_exhaustWhenDue, 0);
    InterlockedExchange(&s_failCountdown, (LONG)n);
}

void ExeHeapTestExhaustAfter(unsigned n) {
    ExeHeapTestFailAfter(0);
    InterlockedExchange(&s_exhaustWhenDue, 1);
    InterlockedExchange(&s_failCountdown, (LONG)n);
}

static bool InjectedFailure() {
    if (s_exhausted)
        return true;
    if (!s_failCountdown || InterlockedDecrement(&s_failCountdown) != 0)
        return false;
    if (s_exhaustWhenDue)
        InterlockedExchange(&s_exhausted, 1);
    return true;
}

void ExeHeapOutOfMemory(const char file[], int line) {
    LONG self = (LONG)GetCurrentThreadId();
    LONG reporter = InterlockedCompareExchange(&s_reporter, self, 0);
    // The reporting thread itself failing again goes back into the assertion,
    // which ends its report where it stands: it must never leave silently.
    if (reporter && reporter != self)
        ErrAwaitReport();
    ErrAssert("Out of memory", file, line);
}

void* ExeHeapAlloc(size_t bytes, unsigned flags, const char file[], int line) {
    ASSERT(bytes < MAX_ALLOC);
    void* block = InjectedFailure() ? nullptr : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block)
        ExeHeapOutOfMemory(file, line);
    if (flags & EXE_ALLOC_ZERO)
        memset(block, 0, bytes);
    return block;
}

void* ExeHeapRealloc(void* block, size_t bytes, unsigned flags, const char file[], int line) {
    ASSERT(bytes < MAX_ALLOC);
    if (!block)
        return ExeHeapAlloc(bytes, flags, file, line);
    if (flags & EXE_ALLOC_INPLACE) {
        void* same = HeapReAlloc(GetProcessHeap(), HEAP_REALLOC_IN_PLACE_ONLY, block, bytes);
        if (!same || HeapSize(GetProcessHeap(), 0, same) < bytes)
            return nullptr;
        return same;
    }
    void* moved = InjectedFailure() ? nullptr : HeapReAlloc(GetProcessHeap(), 0, block, bytes);
    if (!moved)
        ExeHeapOutOfMemory(file, line);
    return moved;
}

void ExeHeapFree(void* block) {
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

size_t ExeHeapSize(const void* block) {
    ASSERT(block);
    return HeapSize(GetProcessHeap(), 0, block);
}

void* ExeHeapDup(const void* source, size_t bytes, unsigned flags, const char file[], int line) {
    void* copy = ExeHeapAlloc(bytes, flags & ~EXE_ALLOC_ZERO, file, line);
    memcpy(copy, source, bytes);
    return copy;
}

void OsGetMemoryStatus(OsMemoryStatus* status) {
    ASSERT(status);
    MEMORYSTATUSEX ms = {};
    ms.dwLength = sizeof(ms);
    GlobalMemoryStatusEx(&ms);
    status->totalPhysMb = (unsigned)(ms.ullTotalPhys >> 20);
    status->availPhysMb = (unsigned)(ms.ullAvailPhys >> 20);
    status->totalPageFileMb = (unsigned)(ms.ullTotalPageFile >> 20);
    status->availPageFileMb = (unsigned)(ms.ullAvailPageFile >> 20);
    status->totalVirtualMb = (unsigned)(ms.ullTotalVirtual >> 20);
    status->availVirtualMb = (unsigned)(ms.ullAvailVirtual >> 20);
    status->memoryLoadPercent = ms.dwMemoryLoad;
}

/*
 * Serves allocations from the process heap, or from a reserved range of guarded pages while that
 * test mode is on. A new block passes the injected failure check first, then the guarded range,
 * then the process heap; when none yields memory, the failure ends in the fatal assertion, so
 * callers get null only from an in-place resize that cannot be done. Free, resize and size tell
 * the two kinds of block apart by address alone, so guarded blocks stay valid after the mode is
 * switched off.
 */
#include "base/os/win32/core/exeheap.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheaptest.h"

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

// The reset comes first and the countdown is set last, so an allocation that brings the new count
// to zero already finds s_exhaustWhenDue set.
void ExeHeapTestExhaustAfter(unsigned n) {
    ExeHeapTestFailAfter(0);
    InterlockedExchange(&s_exhaustWhenDue, 1);
    InterlockedExchange(&s_failCountdown, (LONG)n);
}

// Guarded blocks: each at the end of pages of its own inside one reserved
// range, followed by a page that is never committed. The header in front of a
// block holds its size and its first page.
static const size_t GUARD_PAGE_BYTES = 4096;
// A small block uses 8192 bytes of the range, its own page and the reserved one behind it, so 64
// MB holds 8192 such blocks and 256 MB holds 32768.
static const size_t GUARD_RANGE_BYTES = sizeof(void*) == 8 ? (256u << 20) : (64u << 20);
// Both the alignment of a block and the room kept for the header in front of it.
static const size_t GUARD_ALIGN = 16;
struct GuardHeader {
    uint32_t bytes;
    uint32_t pageBytes;
    char* pages;
};
static_assert(sizeof(GuardHeader) <= GUARD_ALIGN);

static LONG volatile s_guarding;
static char* volatile s_guardRange;
static SRWLOCK s_guardLock = SRWLOCK_INIT;
static size_t s_guardUsed;  // under s_guardLock

void ExeHeapTestGuardPages(bool on) {
    if (on && !s_guardRange) {
        AcquireSRWLockExclusive(&s_guardLock);
        if (!s_guardRange)
            s_guardRange = (char*)VirtualAlloc(nullptr, GUARD_RANGE_BYTES, MEM_RESERVE, PAGE_NOACCESS);
        ReleaseSRWLockExclusive(&s_guardLock);
    }
    // Stays off when the range could not be reserved; allocations then go to the process heap.
    InterlockedExchange(&s_guarding, on && s_guardRange);
}

static bool IsGuarded(const void* block) {
    char* range = s_guardRange;
    return range && (const char*)block >= range && (const char*)block < range + GUARD_RANGE_BYTES;
}

static GuardHeader* GuardHeaderOf(const void* block) {
    return (GuardHeader*)((char*)block - GUARD_ALIGN);
}

// Null when guarding is off or the range is used up.
static void* GuardAlloc(size_t bytes) {
    if (!s_guarding)
        return nullptr;
    // 100 bytes round to 112; with 16 for the header they fit one 4096-byte page. The block starts
    // at offset 3984, its header at 3968, and the next block's pages at 8192. The 12 bytes of
    // rounding lie before the guard page, so an overrun that short does not fault.
    const size_t rounded = (bytes + GUARD_ALIGN - 1) & ~(GUARD_ALIGN - 1);
    const size_t pageBytes = (rounded + GUARD_ALIGN + GUARD_PAGE_BYTES - 1) & ~(GUARD_PAGE_BYTES - 1);
    char* pages = nullptr;
    AcquireSRWLockExclusive(&s_guardLock);
    if (s_guardUsed + pageBytes + GUARD_PAGE_BYTES <= GUARD_RANGE_BYTES) {
        pages = s_guardRange + s_guardUsed;
        s_guardUsed += pageBytes + GUARD_PAGE_BYTES;  // the next page stays reserved only
    }
    ReleaseSRWLockExclusive(&s_guardLock);
    // Committing can fail though the range had room; that stretch stays used up.
    if (!pages || !VirtualAlloc(pages, pageBytes, MEM_COMMIT, PAGE_READWRITE))
        return nullptr;
    char* block = pages + pageBytes - rounded;
    *GuardHeaderOf(block) = {(uint32_t)bytes, (uint32_t)pageBytes, pages};
    return block;
}

static void GuardFree(void* block) {
    const GuardHeader header = *GuardHeaderOf(block);
    VirtualFree(header.pages, header.pageBytes, MEM_DECOMMIT);
}

static bool InjectedFailure() {
    if (s_exhausted)
        return true;
    // With a count of 3, two allocations pass and the third brings it to 0 and fails; after that 0
    // means off.
    if (!s_failCountdown || InterlockedDecrement(&s_failCountdown) != 0)
        return false;
    if (s_exhaustWhenDue)
        InterlockedExchange(&s_exhausted, 1);
    return true;
}

void ExeHeapOutOfMemory(const char file[], int line) {
    // The first thread to fail swaps 0 for its id and gets 0 back; later ones get the reporter's
    // id.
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
    void* block = nullptr;
    if (!InjectedFailure() && !(block = GuardAlloc(bytes)))
        block = HeapAlloc(GetProcessHeap(), 0, bytes);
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
    if (IsGuarded(block)) {
        GuardHeader* header = GuardHeaderOf(block);
        // Shrinking leaves the block where it is and lowers the recorded size, so growing past
        // that size later moves it, even if its pages had room.
        if (bytes <= header->bytes) {
            header->bytes = (uint32_t)bytes;
            return block;
        }
        if (flags & EXE_ALLOC_INPLACE)
            return nullptr;
        // The new block may come from the process heap if guarding is now off or the range is
        // full.
        void* moved = ExeHeapAlloc(bytes, 0, file, line);
        memcpy(moved, block, header->bytes);
        GuardFree(block);
        return moved;
    }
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
    if (IsGuarded(block))
        GuardFree(block);
    else if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

size_t ExeHeapSize(const void* block) {
    ASSERT(block);
    if (IsGuarded(block))
        return GuardHeaderOf(block)->bytes;
    return HeapSize(GetProcessHeap(), 0, block);
}

void* ExeHeapDup(const void* source, size_t bytes, unsigned flags, const char file[], int line) {
    // The copy overwrites the whole block, so zeroing it first would be wasted.
    void* copy = ExeHeapAlloc(bytes, flags & ~EXE_ALLOC_ZERO, file, line);
    memcpy(copy, source, bytes);
    return copy;
}

void OsGetMemoryStatus(OsMemoryStatus* status) {
    ASSERT(status);
    MEMORYSTATUSEX ms = {};
    // The system call requires the structure's size to be filled in beforehand.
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

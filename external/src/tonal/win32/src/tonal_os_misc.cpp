#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>

#include "external/src/tonal/win32/src/MeteredSection.h"
#include "external/src/tonal/win32/src/tonal_assert.h"
#include "external/src/tonal/win32/src/tonal_os.h"
#include "external/src/tonal/win32/src/tonal_os_test.h"

// A section knows its owner and depth, so code can assert that it holds it, and its
// rank, so test builds can check the order locks are taken in.
struct TonalCritSection {
    CRITICAL_SECTION native;
    volatile DWORD owner;  // thread id, 0 while free
    int32_t depth;
    TonalLockRank rank;
};

namespace {

const char kSource[] = "external\\src\\tonal\\win32\\src\\tonal_os_misc";

TonalOsPoolAllocFn s_poolAlloc;
TonalOsPoolFreeFn s_poolFree;
TonalOsThreadCreatedFn s_threadCreated;

TonalCritSection s_staticSection;
volatile LONG s_staticState;  // 0 never made, 1 being made, 2 ready

int s_lastDeviceSum = -1;
int s_deviceOverride = -1;

}  // namespace

void* TonalOsAlloc(uint32_t size) {
    return malloc(size);
}

void* TonalOsRealloc(void* block, uint32_t size) {
    return realloc(block, size);
}

void TonalOsFree(void* block) {
    free(block);
}

void TonalOsInstall(TonalOsPoolAllocFn alloc, TonalOsPoolFreeFn free, TonalOsThreadCreatedFn threadCreated) {
    s_poolAlloc = alloc;
    s_poolFree = free;
    s_threadCreated = threadCreated;
}

void* TonalOsPoolAlloc(uint32_t size, const char* file, int line) {
    return s_poolAlloc ? s_poolAlloc(size, file, line) : TonalOsAlloc(size);
}

void TonalOsPoolFree(void* block, const char* file, int line) {
    if (s_poolFree)
        s_poolFree(block, file, line);
    else
        TonalOsFree(block);
}

// Files ----------------------------------------------------------------------

TonalResult TonalOsFileOpen(const void* name, bool wide, uint32_t* size, TonalFileHandle* handle) {
    HANDLE file = wide
        ? CreateFileW(static_cast<const wchar_t*>(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr)
        : CreateFileA(static_cast<const char*>(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return RESULT_FILE_NOT_FOUND;
        return RESULT_FILE_BAD;
    }
    *size = GetFileSize(file, nullptr);
    *handle = reinterpret_cast<TonalFileHandle>(file);
    return RESULT_OK;
}

TonalResult TonalOsFileClose(TonalFileHandle handle) {
    if (handle == TONAL_INVALID_FILE)
        return RESULT_FILE_BAD;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return RESULT_OK;
}

TonalResult TonalOsFileRead(TonalFileHandle handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, size, &read, nullptr))
        return RESULT_FILE_BAD;
    *bytesRead = read;
    return read < size ? RESULT_FILE_EOF : RESULT_OK;
}

TonalResult TonalOsFileSeek(TonalFileHandle handle, uint32_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle), to, nullptr, FILE_BEGIN))
        return RESULT_FILE_BAD;
    return RESULT_OK;
}

// Clocks ---------------------------------------------------------------------

TonalResult TonalTimeGetUs(uint32_t* us) {
    LARGE_INTEGER counter, frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart && QueryPerformanceCounter(&counter)) {
        // Split the product so that it cannot overflow 64 bits.
        uint64_t c = uint64_t(counter.QuadPart), f = uint64_t(frequency.QuadPart);
        *us = uint32_t(c / f * 1000000 + c % f * 1000000 / f);
    } else {
        *us = timeGetTime() * 1000;
    }
    return RESULT_OK;
}

TonalResult TonalTimeGetMs(uint32_t* ms) {
    *ms = timeGetTime();
    return RESULT_OK;
}

TonalResult TonalSleep(uint32_t ms) {
    Sleep(ms);
    return RESULT_OK;
}

TonalResult TonalThreadGetId(uint32_t* id) {
    *id = GetCurrentThreadId();
    return RESULT_OK;
}

// Threads --------------------------------------------------------------------

TonalResult TonalOsThreadCreate(const char* name, TonalThreadRoutine routine, void* parameter, int priority,
                                void* /*reserved*/, int /*stackSize*/, void** handle) {
    if (!handle)
        return RESULT_INVALID_PARAM;
    DWORD id;
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, &id);
    if (!thread)
        return RESULT_MEMORY;
    static const int kPriorities[] = {THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                      THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL,
                                      THREAD_PRIORITY_HIGHEST,      THREAD_PRIORITY_TIME_CRITICAL};
    if (priority >= -2 && priority <= 3)
        SetThreadPriority(thread, kPriorities[priority + 2]);
    *handle = thread;
    if (s_threadCreated)
        s_threadCreated(thread, name);
    return RESULT_OK;
}

TonalResult TonalOsThreadClose(void* handle) {
    CloseHandle(handle);
    return RESULT_OK;
}

// Critical sections ----------------------------------------------------------

namespace {

TonalCritSection* StaticSection() {
    if (s_staticState != 2) {
        if (InterlockedCompareExchange(&s_staticState, 1, 0) == 0) {
            InitializeCriticalSection(&s_staticSection.native);
            s_staticSection.rank = TONAL_LOCK_POOL;
            InterlockedExchange(&s_staticState, 2);
        }
        while (s_staticState != 2)
            Sleep(0);
    }
    return &s_staticSection;
}

#ifdef QM_CHECKS
// The ranks of the sections this thread holds, in the order it took them.
constexpr int kMaxHeld = 16;
thread_local TonalLockRank t_held[kMaxHeld];
thread_local int t_heldCount;

void TakeRank(TonalLockRank rank) {
    if (rank == TONAL_LOCK_UNRANKED)
        return;
    for (int i = 0; i < t_heldCount; ++i) {
        if (t_held[i] >= rank) {
            char text[96];
            snprintf(text, sizeof(text), "a lock of rank %d taken while one of rank %d is held", rank, t_held[i]);
            TonalAssertFail(text, __FILE__, __LINE__);
        }
    }
    TONAL_ASSERT(t_heldCount < kMaxHeld);
    t_held[t_heldCount++] = rank;
}

void DropRank(TonalLockRank rank) {
    if (rank == TONAL_LOCK_UNRANKED)
        return;
    for (int i = t_heldCount - 1; i >= 0; --i) {
        if (t_held[i] == rank) {
            t_held[i] = t_held[--t_heldCount];
            return;
        }
    }
    TONAL_ASSERT(!"a section left that was never entered");
}
#else
inline void TakeRank(TonalLockRank) {}
inline void DropRank(TonalLockRank) {}
#endif

}  // namespace

void TonalAssertFail(const char* expr, const char* file, int line) {
    fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

TonalResult TonalCritSectionCreate(TonalCritSection** section, TonalLockRank rank) {
    if (!section)
        return RESULT_INVALID_PARAM;
    if (rank == TONAL_LOCK_POOL) {
        // Made once: the memory pool takes this section on every first use.
        *section = StaticSection();
        return RESULT_OK;
    }
    auto* made = static_cast<TonalCritSection*>(TonalOsPoolAlloc(sizeof(TonalCritSection), kSource, __LINE__));
    if (!made)
        return RESULT_MEMORY;
    InitializeCriticalSection(&made->native);
    made->owner = 0;
    made->depth = 0;
    made->rank = rank;
    *section = made;
    return RESULT_OK;
}

TonalResult TonalCritSectionCreateOnce(TonalCritSection** section, TonalLockRank rank) {
    if (!section)
        return RESULT_INVALID_PARAM;
    auto* volatile* slot = reinterpret_cast<void* volatile*>(section);
    if (InterlockedCompareExchangePointer(slot, nullptr, nullptr))
        return RESULT_OK;
    TonalCritSection* made = nullptr;
    TonalResult result = TonalCritSectionCreate(&made, rank);
    if (result != RESULT_OK)
        return result;
    // A thread that made one first keeps its own; this one goes again.
    if (InterlockedCompareExchangePointer(slot, made, nullptr))
        TonalCritSectionFree(made);
    return RESULT_OK;
}

TonalResult TonalCritSectionFree(TonalCritSection* section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    if (section == &s_staticSection)
        return RESULT_OK;  // shared by the whole process: it outlives every user
    TONAL_ASSERT(section->depth == 0);
    DeleteCriticalSection(&section->native);
    TonalOsPoolFree(section, kSource, __LINE__);
    return RESULT_OK;
}

TonalResult TonalCritSectionEnter(TonalCritSection* section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    const DWORD self = GetCurrentThreadId();
    if (section->owner != self)
        TakeRank(section->rank);  // before the wait: an order fault is reported, not deadlocked on
    EnterCriticalSection(&section->native);
    section->owner = self;
    ++section->depth;
    return RESULT_OK;
}

TonalResult TonalCritSectionLeave(TonalCritSection* section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    TONAL_ASSERT(section->owner == GetCurrentThreadId());
    if (--section->depth == 0) {
        section->owner = 0;
        DropRank(section->rank);
    }
    LeaveCriticalSection(&section->native);
    return RESULT_OK;
}

bool TonalCritSectionHeld(const TonalCritSection* section) {
    return section && section->owner == GetCurrentThreadId();
}

// Semaphores -----------------------------------------------------------------

TonalResult TonalSemaphoreCreate(TonalSemaphore* semaphore) {
    if (!semaphore)
        return RESULT_INVALID_PARAM;
    MeteredSection* section = MeteredSectionCreate(0, 65535);
    *semaphore = section ? section : TONAL_INVALID_SEMAPHORE;
    return section ? RESULT_OK : RESULT_MEMORY;
}

TonalResult TonalSemaphoreFree(TonalSemaphore semaphore) {
    if (semaphore == TONAL_INVALID_SEMAPHORE)
        return RESULT_INVALID_PARAM;
    MeteredSectionClose(semaphore);
    return RESULT_OK;
}

TonalResult TonalSemaphoreWait(TonalSemaphore semaphore) {
    if (semaphore == TONAL_INVALID_SEMAPHORE)
        return RESULT_INVALID_PARAM;
    MeteredSectionWait(semaphore, INFINITE);
    return RESULT_OK;
}

TonalResult TonalSemaphoreSignal(TonalSemaphore semaphore) {
    if (semaphore == TONAL_INVALID_SEMAPHORE)
        return RESULT_INVALID_PARAM;
    MeteredSectionRelease(semaphore, 1, nullptr);
    return RESULT_OK;
}

// Libraries ------------------------------------------------------------------

TonalResult TonalLibraryLoad(const char* fileName, void** handle) {
    if (!fileName || !handle)
        return RESULT_INVALID_PARAM;
    HMODULE module = LoadLibraryA(fileName);
    if (!module)
        return RESULT_FILE_NOT_FOUND;
    *handle = module;
    return RESULT_OK;
}

TonalResult TonalLibraryGetProc(void* handle, const char* name, void** address) {
    if (!handle || !address)
        return RESULT_INVALID_PARAM;
    FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (!proc)
        return RESULT_FORMAT;
    *address = reinterpret_cast<void*>(proc);
    return RESULT_OK;
}

TonalResult TonalLibraryFree(void* handle) {
    if (!handle)
        return RESULT_INVALID_PARAM;
    return FreeLibrary(static_cast<HMODULE>(handle)) ? RESULT_OK : RESULT_INVALID_PARAM;
}

// Device changes -------------------------------------------------------------

void TonalOsDevicesOverride(int count) {
    s_deviceOverride = count;
}

TonalResult TonalOsDevicesChanged(bool* changed) {
    int sum = s_deviceOverride >= 0 ? s_deviceOverride : int(waveOutGetNumDevs() + waveInGetNumDevs());
    *changed = s_lastDeviceSum != -1 && sum != s_lastDeviceSum;
    s_lastDeviceSum = sum;
    return RESULT_OK;
}

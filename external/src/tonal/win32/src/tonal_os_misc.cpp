#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "external/src/tonal/win32/src/MeteredSection.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace {

const char kSource[] = "external\\src\\tonal\\win32\\src\\tonal_os_misc";

TonalOsPoolAllocFn s_poolAlloc;
TonalOsPoolFreeFn s_poolFree;
TonalOsThreadCreatedFn s_threadCreated;

CRITICAL_SECTION s_staticSection;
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

CRITICAL_SECTION* StaticSection() {
    if (s_staticState != 2) {
        if (InterlockedCompareExchange(&s_staticState, 1, 0) == 0) {
            InitializeCriticalSection(&s_staticSection);
            InterlockedExchange(&s_staticState, 2);
        }
        while (s_staticState != 2)
            Sleep(0);
    }
    return &s_staticSection;
}

CRITICAL_SECTION* Native(TonalCritSection* section) {
    return reinterpret_cast<CRITICAL_SECTION*>(section);
}

}  // namespace

TonalResult TonalCritSectionCreate(TonalCritSection** section, bool useStatic) {
    if (!section)
        return RESULT_INVALID_PARAM;
    if (useStatic) {
        // Made once: the memory pool takes this section on every first use.
        *section = reinterpret_cast<TonalCritSection*>(StaticSection());
        return RESULT_OK;
    }
    auto* native = static_cast<CRITICAL_SECTION*>(TonalOsPoolAlloc(sizeof(CRITICAL_SECTION), kSource, __LINE__));
    if (!native)
        return RESULT_MEMORY;
    InitializeCriticalSection(native);
    *section = reinterpret_cast<TonalCritSection*>(native);
    return RESULT_OK;
}

TonalResult TonalCritSectionCreateOnce(TonalCritSection** section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    auto* volatile* slot = reinterpret_cast<void* volatile*>(section);
    if (InterlockedCompareExchangePointer(slot, nullptr, nullptr))
        return RESULT_OK;
    TonalCritSection* made = nullptr;
    TonalResult result = TonalCritSectionCreate(&made, false);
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
    if (Native(section) == &s_staticSection)
        return RESULT_OK;  // shared by the whole process: it outlives every user
    DeleteCriticalSection(Native(section));
    TonalOsPoolFree(section, kSource, __LINE__);
    return RESULT_OK;
}

TonalResult TonalCritSectionEnter(TonalCritSection* section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    EnterCriticalSection(Native(section));
    return RESULT_OK;
}

TonalResult TonalCritSectionLeave(TonalCritSection* section) {
    if (!section)
        return RESULT_INVALID_PARAM;
    LeaveCriticalSection(Native(section));
    return RESULT_OK;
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

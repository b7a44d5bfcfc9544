// Work that must end, run where its hanging cannot hang the test program:
// a run that does not end in time is reported and ends the program at once,
// since nothing can take back a thread that is stuck.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>

namespace watchdog {

inline DWORD WINAPI RunWork(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return 0;
}

inline void Within(DWORD ms, const char* what, std::function<void()> work) {
    HANDLE thread = CreateThread(nullptr, 0, RunWork, &work, 0, nullptr);
    if (!thread) {
        std::fprintf(stderr, "%s: no thread to run it on\n", what);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    if (WaitForSingleObject(thread, ms) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s did not end within %lu ms\n", what, static_cast<unsigned long>(ms));
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    CloseHandle(thread);
}

}  // namespace watchdog

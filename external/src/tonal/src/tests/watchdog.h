// Work that must end, where its hanging must not hang the test program: past
// the deadline the program is told what hung and ends at once, since nothing
// can take back a thread that is stuck.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>

namespace watchdog {

class Deadline {
public:
    Deadline(DWORD ms, const char* what) : ms_(ms), what_(what) {
        met_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~Deadline() {
        SetEvent(met_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(met_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    static DWORD WINAPI Watch(void* data) {
        auto* self = static_cast<Deadline*>(data);
        if (WaitForSingleObject(self->met_, self->ms_) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "%s did not end within %lu ms\n", self->what_, static_cast<unsigned long>(self->ms_));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }

    DWORD ms_;
    const char* what_;
    HANDLE met_;
    HANDLE thread_;
};

inline DWORD WINAPI RunWork(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return 0;
}

// Runs `work` on a thread of its own; `idle` runs again and again on the
// calling thread meanwhile.
inline void Within(DWORD ms, const char* what, std::function<void()> work, std::function<void()> idle = nullptr) {
    Deadline deadline(ms, what);
    HANDLE thread = CreateThread(nullptr, 0, RunWork, &work, 0, nullptr);
    if (!thread)
        return;
    while (WaitForSingleObject(thread, idle ? 0 : INFINITE) == WAIT_TIMEOUT)
        idle();
    CloseHandle(thread);
}

}  // namespace watchdog

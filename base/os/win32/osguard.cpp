#include "base/os/win32/osguard.h"

namespace {

// One per guarded call on the stack; the innermost is the thread's current one.
struct Guard {
    CONTEXT resume;  // where the call began; execution goes back there
    volatile bool faulted;
    Guard* outer;
};

thread_local Guard* t_guard;

}  // namespace

LONG OsGuardFilter(EXCEPTION_POINTERS* pointers) {
    Guard* guard = t_guard;
    if (!guard)
        return EXCEPTION_CONTINUE_SEARCH;
    guard->faulted = true;
    *pointers->ContextRecord = guard->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Not inlined: the captured context must stay valid while the call runs.
__attribute__((noinline)) bool OsCallGuarded(void (*proc)(void* param), void* param) {
    Guard guard;
    guard.faulted = false;
    guard.outer = t_guard;
    guard.resume.ContextFlags = CONTEXT_FULL;
    RtlCaptureContext(&guard.resume);
    // An exception in the call comes back here with faulted set.
    if (!guard.faulted) {
        t_guard = &guard;
        proc(param);
    }
    t_guard = guard.outer;
    return !guard.faulted;
}

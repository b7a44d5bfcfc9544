/*
 * Runs a routine over and over on its own OS thread and lets the owner wake it or shut it down.
 * Create starts the thread and returns once the body reports itself running; Close asks it to stop
 * and waits for its last signal. Both sides share the started byte: the body sets it once and
 * Close clears it, so it is start handshake and stop request in one. Init must come before Create,
 * which leaves vtbl, done and an unused wake as it finds them.
 */
#include "external/src/tonal/src/tonal_thread.h"

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_thread"

namespace {

void RunNothing(TonalThread*) {}

void Destroy(TonalThread* thread, bool free) {
    TonalThreadClose(thread);
    if (free)
        TONAL_FREE(thread);
}

const TonalThreadVtbl kVtbl = {RunNothing, Destroy};

unsigned long __stdcall Body(void* parameter) {
    auto* thread = static_cast<TonalThread*>(parameter);
    uint32_t id;
    TonalThreadGetId(&id);
    TonalMemThreadSlot(id);
    thread->started = 1;
    do {
        if (thread->wake)
            TonalSemaphoreWait(thread->wake);
        // Close clears started before it signals wake, so a thread woken to stop leaves here
        // without another run of the routine.
        if (!thread->started)
            break;
        if (thread->routine)
            thread->routine(thread->data);
        else
            thread->vtbl->run(thread);
        if (thread->intervalMs)
            TonalSleep(thread->intervalMs);
    } while (thread->started);
    TonalMemThreadSlotRelease(id);
    TonalSemaphoreSignal(thread->done);
    return 0;
}

}  // namespace

void TonalThreadInit(TonalThread* thread) {
    *thread = TonalThread{};
    thread->vtbl = &kVtbl;
}

TonalResult TonalThreadCreate(TonalThread* thread, const char* name, TonalThreadProc routine, void* data,
                              int priority, void* reserved, int stackSize, bool wakeOnSignal, uint32_t intervalMs) {
    if (priority < -2 || priority > 3)
        return RESULT_INVALID_PARAM;
    thread->routine = routine;
    thread->data = data;
    thread->intervalMs = intervalMs;
    thread->started = 0;
    if (wakeOnSignal) {
        TonalResult result = TonalSemaphoreCreate(&thread->wake);
        if (result != RESULT_OK) {
            thread->wake = nullptr;
            return result;
        }
    }
    TonalStrCopyN(thread->name, name ? name : "?????", sizeof(thread->name) - 1);
    thread->name[sizeof(thread->name) - 1] = 0;
    TonalResult result = TonalOsThreadCreate(thread->name, Body, thread, priority, reserved, stackSize,
                                             &thread->handle);
    if (result != RESULT_OK) {
        if (thread->wake)
            TonalSemaphoreFree(thread->wake);
        thread->wake = nullptr;
        return result;
    }
    // Close takes a zero started to mean there is no thread, so returning before the body sets it
    // would turn an early Close into a no-op.
    while (!thread->started)
        TonalSleep(1);
    return RESULT_OK;
}

TonalResult TonalThreadClose(TonalThread* thread) {
    if (!thread->started)
        return RESULT_OK;
    // The body signals done on its way out, so done must exist before started drops. If it can't
    // be created, the thread simply keeps running.
    TonalResult result = TonalSemaphoreCreate(&thread->done);
    if (result != RESULT_OK)
        return result;
    thread->started = 0;
    if (thread->wake)
        TonalSemaphoreSignal(thread->wake);
    TonalSemaphoreWait(thread->done);
    TonalSemaphoreFree(thread->done);
    thread->done = nullptr;
    if (thread->wake)
        TonalSemaphoreFree(thread->wake);
    thread->wake = nullptr;
    TonalOsThreadClose(thread->handle);
    thread->handle = nullptr;
    if (thread->spare)
        TONAL_FREE(thread->spare);
    thread->spare = nullptr;
    return RESULT_OK;
}

TonalResult TonalThreadWake(TonalThread* thread) {
    if (thread->wake)
        TonalSemaphoreSignal(thread->wake);
    return RESULT_OK;
}

#include "base/os/win32/exe/exeapi.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetimer.h"

ExeApi s_api;

static DWORD s_tlsFailWaitCall = (DWORD)-1;
static std::atomic<unsigned> s_ioPerf[NUM_IOPERF_COUNTERS];
static std::atomic<bool> s_shutdownRegistered;
static CritSect s_initLock;
static std::atomic<bool> s_initLockReady;

static void ExitTerminate() {
    if (s_api.terminate)
        s_api.terminate();
    if (s_tlsFailWaitCall != (DWORD)-1) {
        TlsFree(s_tlsFailWaitCall);
        s_tlsFailWaitCall = (DWORD)-1;
    }
}

void ExeInstallBegin() {
    ASSERT_TEXT(s_tlsFailWaitCall == (DWORD)-1, "s_tlsFailWaitCall == (DWORD) -1");
    s_tlsFailWaitCall = TlsAlloc();
    ASSERT_TEXT(s_tlsFailWaitCall != TLS_OUT_OF_INDEXES, "s_tlsFailWaitCall != (DWORD) -1");
    CritSectInit(&s_initLock, CRITSECT_RANK_EXE_API_INIT);
    s_initLockReady = true;
}

void ExeInstallEnd() {
    ASSERT(s_api.initialize);
    atexit(ExitTerminate);
}

static void Shutdown(void (*stopTimers)(unsigned waitMs)) {
    if (s_api.shutdown)
        s_api.shutdown(INFINITE);
    stopTimers(INFINITE);
    ExeLookupStop(INFINITE);
    ExeThreadsShutdown(INFINITE);
}

// However the program ends, its exit is clean.
static void ShutdownAtExit() {
    Shutdown(ExeTimerShutdownAtExit);
}

void ExeInitialize() {
    ASSERT(s_initLockReady);
    if (!s_shutdownRegistered.exchange(true))
        atexit(ShutdownAtExit);
    CCritSectLock lock(&s_initLock);
    s_api.initialize();
}

void ExeRun() {
    s_api.run();
}

void ExeQuit() {
    s_api.quit();
}

void ExeSleep(unsigned ms) {
    s_api.sleep(ms);
}

void ExeShutdown() {
    Shutdown(ExeTimerShutdown);
}

unsigned SocketConnect(unsigned* socketId, const NetAddress& addr, FSocketNotify notifyProc, uintptr_t connectUser,
                       const void* initialData, unsigned initialBytes, unsigned sendBufferBytes,
                       unsigned recvBufferBytes) {
    ExeInitialize();
    return s_api.socketConnect(socketId, addr, notifyProc, connectUser, initialData, initialBytes, sendBufferBytes,
                               recvBufferBytes);
}

void SocketConnectCancel(FSocketNotify notifyProc, unsigned socketId) {
    s_api.socketConnectCancel(notifyProc, socketId);
}

bool SocketSend(IoSocket* socket, const void* data, unsigned bytes) {
    return s_api.socketSend(socket, data, bytes);
}

void SocketDisconnect(IoSocket* socket, bool notify) {
    s_api.socketDisconnect(socket, notify);
}

void SocketDelete(IoSocket* socket) {
    s_api.socketDelete(socket);
}

void SocketSetOption(IoSocket* socket, bool delaySmallSends) {
    s_api.socketSetOption(socket, delaySmallSends);
}

unsigned ExeGetIoPerfCounter(unsigned id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    return s_ioPerf[id].load(std::memory_order_relaxed);
}

void ExeIoPerfCounterAdd(unsigned id, int delta) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    s_ioPerf[id].fetch_add((unsigned)delta, std::memory_order_relaxed);
}

void ExeThreadSetFailWait(bool fail) {
    ASSERT(s_tlsFailWaitCall != (DWORD)-1);
    TlsSetValue(s_tlsFailWaitCall, (void*)(uintptr_t)fail);
}

bool ExeThreadGetFailWait() {
    ASSERT(s_tlsFailWaitCall != (DWORD)-1);
    return TlsGetValue(s_tlsFailWaitCall) != nullptr;
}

void ExeAssertCanWait() {
    ASSERT_TEXT(!ExeThreadGetFailWait(), "AssertCanWait");
}

void ExeFatalError(const char format[], ...) {
    char text[257];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ErrAssert(text, nullptr, 0);
}

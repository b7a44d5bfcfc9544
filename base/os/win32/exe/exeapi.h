// The executive's table of OS services. The rest of the program reaches the
// workers, asynchronous files and sockets only through the wrappers here; an
// implementation (the W9x workers) fills the table once at start-up.
#pragma once

#include <cstdint>

#include "base/os/win32/core/critsect.h"

class IoFile;

// Notification of a finished file operation (see exeio.h).
struct IoFileOpInfo;
using FIoFileNotify = void (*)(IoFile* file, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser);

// An object whose operations the workers carry out. Execute is entered with the
// worker lock held and must leave it before it works; complete frees the argument.
class CExeOpTarget {
public:
    virtual void OpAddRef() = 0;
    virtual void OpRelease() = 0;
    virtual void OpExecute(void* arg, CritSect* workerLock, unsigned key) = 0;
    virtual void OpComplete(void* arg) = 0;

protected:
    ~CExeOpTarget() = default;
};

// Slots nothing calls are left out; the order follows the operations' numbering.
struct ExeApi {
    void (*quit)();
    void (*run)();
    void (*initialize)();
    void (*shutdown)(unsigned waitMs);
    void (*sleep)(unsigned ms);
    void (*wake)();  // a sleeping worker looks for work and idle procedures
    IoFile* (*fileOpen)(const wchar_t fullPath[], FIoFileNotify notifyProc, unsigned* error, unsigned flags,
                        uintptr_t user, uint64_t* size, uint64_t* lastWriteTime);
    void (*fileClose)(IoFile* file, uint64_t size);
    unsigned (*fileRead)(IoFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                         uintptr_t user, unsigned* error);
    unsigned (*fileWrite)(IoFile* file, uint64_t offset, const void* buffer, unsigned bytes, unsigned flags,
                          uintptr_t user, unsigned* error);
    unsigned (*fileFlush)(IoFile* file, unsigned notify, uint64_t size, uintptr_t user);
    bool (*fileWaitOp)(IoFile* file, unsigned key, unsigned waitMs);
    unsigned (*fileNotify)(IoFile* file, unsigned notify, uintptr_t user);
    void (*socketConnect)();
    void (*socketConnectCancel)();
    void (*socketSend)();
    void (*socketDisconnect)();
    void (*socketDelete)();
    void (*socketSetOption)();
    // Process exit, after ExeShutdown: releases what installation took.
    void (*terminate)();
};

// The one table. An implementation fills it from its install call.
extern ExeApi s_api;

// Installation, once, before anything else of the layer runs: allocates the
// thread-local wait mark. The implementation's install call makes it.
void ExeInstallBegin();
// Registers the exit-time stop of the implementation (after ExeShutdown).
void ExeInstallEnd();

void ExeInitialize();  // lazy start of the workers; cheap once they run
void ExeRun();          // blocks until ExeQuit
void ExeQuit();
void ExeSleep(unsigned ms);
// Stops workers, timer thread and listed threads; every wait is without limit.
// Registered to run at exit by the first ExeInitialize; may run more than once.
void ExeShutdown();

// I/O performance counters, read as entropy elsewhere.
const unsigned NUM_IOPERF_COUNTERS = 17;
const unsigned IOPERF_THREADS_RUNNING = 1;
const unsigned IOPERF_THREADS_STARTED = 2;
unsigned ExeGetIoPerfCounter(unsigned id);
void ExeIoPerfCounterAdd(unsigned id, int delta);  // atomic

// A thread that is marked must not block waiting for another thread.
void ExeThreadSetFailWait(bool fail);
bool ExeThreadGetFailWait();
// Fatal assertion "AssertCanWait" on a marked thread.
void ExeAssertCanWait();

// Formats at most 256 characters and raises the fatal assertion with them.
[[noreturn]] void ExeFatalError(const char format[], ...) __attribute__((format(ms_printf, 1, 2)));

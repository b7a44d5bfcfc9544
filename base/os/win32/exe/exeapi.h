// The executive's table of OS services. The rest of the program reaches the
// workers, asynchronous files and sockets only through the wrappers here; an
// implementation (the W9x workers) fills the table once at start-up.
#pragma once

#include <cstdint>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/exe/exeaddr.h"

class IoFile;
class IoSocket;

// Notification of a finished file operation (see exeio.h).
struct IoFileOpInfo;
using FIoFileNotify = void (*)(IoFile* file, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser);

// An object whose operations the workers carry out. Execute is entered with the
// worker lock held and must leave it before it works; complete frees the argument.
// An operation that notifies is carried out on a worker (a waiter may hold a
// lock its notification takes), or by a thread that gives a notification
// procedure of its own in place of the object's (notify; else null).
class CExeOpTarget {
public:
    virtual void OpAddRef() = 0;
    virtual void OpRelease() = 0;
    virtual void OpExecute(void* arg, CritSect* workerLock, unsigned key, FIoFileNotify notify) = 0;
    virtual void OpComplete(void* arg) = 0;
    virtual bool OpNotifies(const void* arg) const = 0;
    // Carried out before an earlier operation of its object, it has the same
    // outcome (two reads into separate memory).
    virtual bool OpMayPass(const void* arg, const void* earlier) const = 0;

protected:
    ~CExeOpTarget() = default;
};

// Socket notifications, all on the "W9xSock" thread. The procedure returns
// false to have the connection shut down; *user is the socket's own value
// (0 at first), which the procedure may set.
const unsigned SOCKET_NOTIFY_CONNECT_FAILED = 0;  // socket null and already gone; SocketConnectInfo
const unsigned SOCKET_NOTIFY_CONNECTED = 1;       // SocketConnectInfo
const unsigned SOCKET_NOTIFY_DISCONNECTED = 2;    // info null; the owner deletes the socket
const unsigned SOCKET_NOTIFY_READ = 4;            // SocketReadInfo
using FSocketNotify = bool (*)(IoSocket* socket, unsigned code, void* info, uintptr_t* user);

struct SocketConnectInfo {
    uintptr_t user;         // the connect call's value
    NetAddress remoteAddr;  // the address connected to
    unsigned firstByte;     // the first byte of the initial data, 0 when none
};

// The received bytes not consumed yet (at most SOCKET_RECV_BUFFER_BYTES). The
// procedure sets how many it consumed; the rest is offered again with what
// arrives next. A full buffer that is not consumed ends the connection.
const unsigned SOCKET_RECV_BUFFER_BYTES = 2920;
struct SocketReadInfo {
    const uint8_t* data;
    unsigned bytes;
    unsigned bytesProcessed;  // 0 on entry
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
    bool (*fileRunOp)(IoFile* file, unsigned key, FIoFileNotify notify);
    void (*fileStartOp)(IoFile* file, unsigned key);
    unsigned (*socketConnect)(unsigned* socketId, const NetAddress& addr, FSocketNotify notifyProc,
                              uintptr_t connectUser, const void* initialData, unsigned initialBytes,
                              unsigned sendBufferBytes, unsigned recvBufferBytes);
    void (*socketConnectCancel)(FSocketNotify notifyProc, unsigned socketId);
    bool (*socketSend)(IoSocket* socket, const void* data, unsigned bytes);
    void (*socketDisconnect)(IoSocket* socket, bool notify);
    void (*socketDelete)(IoSocket* socket);
    void (*socketSetOption)(IoSocket* socket, bool delaySmallSends);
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
// Stops workers, timer, socket and lookup threads and the listed threads;
// every wait is without limit. Timers still armed and idle procedures still
// registered are the caller's fault (an assertion); may run more than once.
// The first ExeInitialize registers the same stop to run at exit, where
// whatever is left registered is let go instead.
void ExeShutdown();

// Starts a non-blocking TCP connect. Once *socketId is set (never 0), exactly
// one CONNECTED or CONNECT_FAILED follows; it stays 0 when no socket could be
// made. Returns 0, or the system error when the connect could not start.
// Initial bytes go out first once connected. Buffer sizes of 0 keep the system's.
unsigned SocketConnect(unsigned* socketId, const NetAddress& addr, FSocketNotify notifyProc, uintptr_t connectUser,
                       const void* initialData = nullptr, unsigned initialBytes = 0, unsigned sendBufferBytes = 0,
                       unsigned recvBufferBytes = 0);
// Makes the connect of that socket (0: of every socket of the procedure) finish
// now: one that has not connected yet fails; a connected one is not affected.
void SocketConnectCancel(FSocketNotify notifyProc, unsigned socketId);
// Sends at once what the system takes and queues the rest, in order. Any
// thread. False when the socket is disconnected.
bool SocketSend(IoSocket* socket, const void* data, unsigned bytes);
// Shuts the connection down both ways; with notify, DISCONNECTED follows.
void SocketDisconnect(IoSocket* socket, bool notify);
// Frees a socket after DISCONNECTED (null allowed).
void SocketDelete(IoSocket* socket);
// Whether the system may hold back small sends to join them.
void SocketSetOption(IoSocket* socket, bool delaySmallSends);

// I/O performance counters, read as entropy elsewhere.
const unsigned NUM_IOPERF_COUNTERS = 17;
const unsigned IOPERF_THREADS_RUNNING = 1;
const unsigned IOPERF_THREADS_STARTED = 2;
const unsigned IOPERF_LOOKUPS_PENDING = 14;
const unsigned IOPERF_LOOKUPS_STARTED = 15;
unsigned ExeGetIoPerfCounter(unsigned id);
void ExeIoPerfCounterAdd(unsigned id, int delta);  // atomic

// A thread that is marked must not block waiting for another thread.
void ExeThreadSetFailWait(bool fail);
bool ExeThreadGetFailWait();
// Fatal assertion "AssertCanWait" on a marked thread.
void ExeAssertCanWait();

// Formats at most 256 characters and raises the fatal assertion with them.
[[noreturn]] void ExeFatalError(const char format[], ...) __attribute__((format(ms_printf, 1, 2)));
